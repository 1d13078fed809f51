// Checks on the files a run is asked to read or to write next to its input,
// for every run that reads a matrix text file (the equivalence runs, the
// weights-and-distance program, the hidden runs, the tools).
#pragma once

#include <cstdio>
#include <string>

namespace kodra {

// False when `path` holds a NUL character. Such a name (a typed name may
// hold any byte) names no file: the C library would take only the part
// before the NUL, another file than the one named, so no open may use it.
bool is_file_name(const std::string& path);

// std::fopen(path, mode), except that a name that is no file name (above)
// opens nothing: null, with errno EINVAL.
std::FILE* open_named_file(const std::string& path, const char* mode);

// True when `path` names a regular file (symbolic links followed) that this
// process can open for reading. A folder, a device, a FIFO or a missing name
// is none: a folder would read as an empty file and a FIFO would block the
// open.
bool is_readable_file(const std::string& path);

// True when both names exist and are one file: the same name, a symbolic or
// hard link to it, "dir/./x" for "dir/x". A name that does not exist is no
// file, so it is never the same as another.
bool same_file(const std::string& a, const std::string& b);

// `path` opened for reading when it is a regular readable file, else null
// (no message).
std::FILE* open_readable_file(const std::string& path);

// The input of a run: `path` opened for reading when it is a regular readable
// file. Otherwise prints "File with name %s do not exist", reads one word from
// the console (the runs' pause) and gives null; the run then returns.
std::FILE* open_run_input(const std::string& path);

// True, after the console message
// " The file %s is the input file %s; nothing is written\n", when opening
// `output` for writing would overwrite `input`. Call it before anything is
// opened for writing.
bool output_is_input(const std::string& output, const std::string& input);

}  // namespace kodra
