#pragma once
// Text files under the numbers 1 to 3, read field by field and written line by line.

#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace console {

// Names are DOS names: "bootmenu.da$", "c:\config.sys".
void openRead(Console& con, std::string_view name, int number,
              std::source_location where = std::source_location::current());
// The new content replaces the file only when it is closed; a file still open when the program
// fails is left as it was. ownerOnly creates it readable by its owner alone.
void openWrite(Console& con, std::string_view name, int number, bool ownerOnly = false,
               std::source_location where = std::source_location::current());
// A read error met at the end fails with its message rather than looking like the end.
bool atEnd(Console& con, int number,
           std::source_location where = std::source_location::current());
std::string readField(Console& con, int number,
                      std::source_location where = std::source_location::current());
void writeText(Console& con, int number, std::string_view text,
               std::source_location where = std::source_location::current());
void writeLineEnd(Console& con, int number,
                  std::source_location where = std::source_location::current());
void writeLine(Console& con, int number, std::string_view text,
               std::source_location where = std::source_location::current());
void closeFiles(Console& con, std::initializer_list<int> numbers,
                std::source_location where = std::source_location::current());
// Drops every open file: files being written keep their old content.
void abandonFiles(Console& con);
// Replaces the file "to" by the file "from" in one step.
void replaceFile(Console& con, std::string_view from, std::string_view to,
                 std::source_location where = std::source_location::current());

}  // namespace console
