#pragma once
// Text files under the numbers 1 to 3, read field by field and written line by line.

#include <initializer_list>
#include "console/where.hpp"
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace console {

// Names are DOS names: "bootmenu.da$", "c:\config.sys".
void openRead(Console& con, std::string_view name, int number,
              Where where = Where::here());
// The new content replaces the file only when it is closed; a file still open when the program
// fails is left as it was. ownerOnly creates it readable by its owner alone.
void openWrite(Console& con, std::string_view name, int number, bool ownerOnly = false,
               Where where = Where::here());
// A read error met at the end fails with its message rather than looking like the end.
bool atEnd(Console& con, int number,
           Where where = Where::here());
std::string readField(Console& con, int number,
                      Where where = Where::here());
// Reads a field as readField does, and drops its text.
void skipField(Console& con, int number, Where where = Where::here());
void writeText(Console& con, int number, std::string_view text,
               Where where = Where::here());
void writeLineEnd(Console& con, int number,
                  Where where = Where::here());
void writeLine(Console& con, int number, std::string_view text,
               Where where = Where::here());
void closeFiles(Console& con, std::initializer_list<int> numbers,
                Where where = Where::here());
// Drops every open file: files being written keep their old content.
void abandonFiles(Console& con);
// Replaces the file "to" by the file "from" in one step.
void replaceFile(Console& con, std::string_view from, std::string_view to,
                 Where where = Where::here());

}  // namespace console
