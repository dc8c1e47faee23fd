#pragma once
// The place in the source a call came from, taken at the call site through the compiler's
// builtins (std::source_location needs a builtin that not every supported compiler has).

namespace console {

class Where {
  public:
    static constexpr Where here(const char* file = __builtin_FILE(),
                                unsigned line = __builtin_LINE()) {
        return Where(file, line);
    }
    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return line_; }

  private:
    constexpr Where(const char* file, unsigned line) : file_(file), line_(line) {}
    const char* file_;
    unsigned line_;
};

}  // namespace console
