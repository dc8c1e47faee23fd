#pragma once
// The place in the source a call came from, taken at the call site through the compiler's
// builtins (std::source_location needs a builtin that not every supported compiler has).

namespace console {

class CallSite {
  public:
    static constexpr CallSite here(const char* file = __builtin_FILE(),
                                   unsigned line = __builtin_LINE()) {
        return CallSite(file, line);
    }
    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return line_; }

  private:
    constexpr CallSite(const char* file, unsigned line) : file_(file), line_(line) {}
    const char* file_;
    unsigned line_;
};

}  // namespace console
