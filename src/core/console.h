// Console input of the menus and dialogs, and the terms screen.
//
// Every reader here takes standard input. None of them loops at the end of
// the input: a menu choice that meets it ends the program as Exit does
// (status 0); any other read ends it with status 1. Both first close the
// open results file, so what was written so far stays well-formed.
//
// Lines are read whole (no length limit) and one carriage return before the
// line end is dropped, so files written with CRLF line ends read the same.
#pragma once

#include <cstdio>
#include <string>

namespace kodra {

// A menu choice: white space, then a decimal number (optional sign). A token
// that is not a number, or does not fit into an int, drops the rest of its
// line, line end included, and gives 0, which every menu treats as "show the
// menu again". After a number the rest of the line is left unread.
int console_menu_choice();

// A number of a dialog, read like a menu choice: true and `value` set, or
// false with `value` unchanged and the rest of the line dropped.
bool console_read_int(int& value);

// One word delimited by white space, of any length (leading white space,
// line ends included, is skipped).
std::string console_read_word();

// Reads and drops one character; nothing at the end of the input.
void console_drop_char();

// After a number read by console_menu_choice: drops the blanks after it and
// the line end when nothing else is on the line, so the next line-based
// prompt does not meet an empty line; a further token (an answer typed ahead
// on the same line) stays unread.
void console_drop_line_end();

// Ends the program at the end of the input, after closing the results file.
[[noreturn]] void console_end_of_input(int status);

// A number in [a, b] typed alone on one line. Asks again with
// "ENTER THE INTEGER BETWEEN %d and %d " while the number is out of range and
// prints "Please enter an integer: " after every line that is not one number.
int read_int_between(int a, int b);

// read_int_between for a menu that treats the end of the input as its Exit
// item: false (value unchanged) when the input ends before a number in
// range, instead of ending the program.
bool read_int_between_or_end(int a, int b, int& value);

// With `sw` set, read_int_between(a, b); otherwise any number typed alone on
// one line, asking again without a message.
int read_int(int a, int b, int sw);

// The first character of the first line that begins with Y, y, N or n.
char read_yes_no();

// The first line that begins with neither a blank nor a line end, without
// its line end.
void read_line(std::string& destination);

// The number at the start of the next line of `f` (0 when the line holds no
// number or the file has no further line). Not a console read: the end of
// the file does not end the program.
int read_int_line(std::FILE* f);

// The terms-of-use screen.
void print_terms();

}  // namespace kodra
