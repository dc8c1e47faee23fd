/*
 * Runs cli::withLastResort on bodies that throw or return, with a callback that records the line
 * it reports. A throw must become status 1 and one "internal error" line, reported after the
 * body's locals are destroyed; a normal return must keep its status and report nothing.
 */
#include "cli/last_resort.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Stands for the terminal: its owner restores it as it goes.
struct Restorer {
    std::vector<std::string>& log;
    ~Restorer() { log.emplace_back("restored"); }
};

TEST(LastResort, AnUnhandledExceptionIsSaidAfterEverythingItLeftIsUndone) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        const char* line;
    };
    const std::vector<Case> cases{
        {"standard", [] { throw std::logic_error("slot 21 of 20"); },
         "internal error: slot 21 of 20"},
        {"unknown", [] { throw 42; }, "internal error: an exception of unknown kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        const int status = cli::withLastResort(
            [&] {
                // Unwinding destroys this before the report is made, which puts "restored" first
                // in the log; a report made before unwinding would reverse the two.
                const Restorer terminal{log};
                c.raise();
                return 0;
            },
            [&](const std::string& line) { log.push_back(line); });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(log, (std::vector<std::string>{"restored", c.line}));
    }
}

TEST(LastResort, AReturnedStatusPassesThroughUntouched) {
    bool said = false;
    EXPECT_EQ(cli::withLastResort([] { return 3; }, [&](const std::string&) { said = true; }), 3);
    EXPECT_FALSE(said);
}

}  // namespace
