#include "cli/last_resort.hpp"

#include <exception>

namespace cli {

int withLastResort(const std::function<int()>& body,
                   const std::function<void(const std::string&)>& line) {
    std::string what;
    try {
        return body();
    } catch (const std::exception& error) {
        what = error.what();
    } catch (...) {
        what = "an exception of unknown kind";
    }
    // Only here, outside the handlers, is everything body held released.
    line("internal error: " + what);
    return 1;
}

}  // namespace cli
