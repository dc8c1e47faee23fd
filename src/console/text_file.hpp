#pragma once
// Text files under the numbers 1 to 3, read field by field and written line by line.

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/call_site.hpp"
#include "platform/files.hpp"

namespace console {

struct Console;

// Names are DOS names: "bootmenu.da$", "c:\config.sys".
void openRead(Console& con, std::string_view name, int number, CallSite where = CallSite::here());
// The same, with a line feed that follows no carriage return ending a line as carriage return
// and line feed do: for the menu file, which an editor may have written with line feeds alone.
void openReadLines(Console& con, std::string_view name, int number,
                   CallSite where = CallSite::here());
// Only regular files are read: a pipe or a device fails with "Path/File access error".
// The new content replaces the file only when it is closed; a file still open when the program
// fails is left as it was. options: owner-only, or one of the program's scratch files.
void openWrite(Console& con, std::string_view name, int number, platform::WriteOptions options = {},
               CallSite where = CallSite::here());
// A read error met at the end fails with its message rather than looking like the end.
bool atEnd(Console& con, int number, CallSite where = CallSite::here());
std::string readField(Console& con, int number, CallSite where = CallSite::here());
// Reads a field as readField does, and drops its text.
void skipField(Console& con, int number, CallSite where = CallSite::here());
void writeText(Console& con, int number, std::string_view text, CallSite where = CallSite::here());
void writeLineEnd(Console& con, int number, CallSite where = CallSite::here());
void writeLine(Console& con, int number, std::string_view text, CallSite where = CallSite::here());
void closeFiles(Console& con, std::initializer_list<int> numbers,
                CallSite where = CallSite::here());
// Drops every open file: files being written keep their old content.
void abandonFiles(Console& con);
// Replaces the file "to" by the content of the file "from" in one step, then removes "from".
// "to" keeps its links, permissions, owner and group; a read-only "to" is refused.
void replaceFile(Console& con, std::string_view from, std::string_view to,
                 CallSite where = CallSite::here());
// Which version of the file the name holds now; none when it is not there.
platform::FileStamp stampOf(Console& con, std::string_view name);
// replaceFile for a draft of this run's, one run of the program at a time: false, with
// nothing changed, when "from" is no longer the file this run wrote (fromStamp) or "to" has
// changed since the draft was made from it (toStamp). "from" is removed only while it is
// still this run's.
bool replaceIfUnchanged(Console& con, std::string_view from, const platform::FileStamp& fromStamp,
                        std::string_view to, const platform::FileStamp& toStamp,
                        CallSite where = CallSite::here());
// Fails with "Path/File access error" when the file is there and read-only by its mode.
void requireReplaceable(Console& con, std::string_view name, CallSite where = CallSite::here());
// Removes one of the program's scratch files if it is there, without flushing: a link there
// goes, never what it points to.
void removeScratch(Console& con, std::string_view name);

}  // namespace console
