// Checks on the files a run is asked to read or to write next to its input,
// for every run that reads a matrix text file (the equivalence runs, the
// weights-and-distance program, the hidden runs, the tools), and the opening
// of every output file of the programs.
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
// (no message). The open never blocks: the file is opened without waiting
// and its kind is read from the open file, so a FIFO put in place of the
// name between a check and the open is refused too.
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

// True when `path` exists (symbolic links followed) and is not a regular
// file: a folder, a FIFO, a device. No output is ever written to one: a FIFO
// would block the program in the open, a device would swallow the results.
bool exists_not_regular(const std::string& path);

// True, after the console message
// " The file %s is not a regular file; nothing is written\n", when
// exists_not_regular(path). A run checks its outputs with it before it opens
// anything for writing, and does not take place when one is refused.
bool output_not_regular(const std::string& path);

// Opens the output `path` with a stdio `mode` ("w", "a", "w+b", "r+b"; a
// missing file is created for "w" and "a" as by std::fopen), but only as a
// regular file: the open never blocks, and a name that is not a regular file
// (a folder, a FIFO, a device, also one put in place of a checked name) is
// closed again at once. Null on any failure, with its reason in `why` ("not a
// regular file", or the system's description of the error).
std::FILE* open_output_file(const std::string& path, const char* mode, std::string& why);

}  // namespace kodra
