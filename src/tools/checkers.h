// Stand-alone debug checkers and a console exercise that no menu reaches:
// the equality of two byte matrices, the check that the diagnostic file
// "RRR" has its blocks in order in "RRR_new", a printer of the 0/1 words of
// a given length and weight, and a letter shift of a word by a key word.
#pragma once

#include "core/records.h"

namespace kodra {

// 1 when a and b have the same rows m and columns n and equal entries in
// rows 1..m, columns 1..n; else 0.
int matrix_equal(const qmat& a, const qmat& b);

// Checks that every block of "RRR" (current folder) occurs in "RRR_new", in
// the same order (a block may match the block its predecessor matched).
// Prints " %d \n" with the number of every block of "RRR"; for one with no
// match it prints "ERROR1" and waits for a number on the console. A missing
// file gives a message and ends the check.
void check_rrr_in_rrr_new();

// Longest word the printer handles.
constexpr int kMaxBinaryWordLength = 10;

// Prints the 0/1 words of length n with w ones, depth first: every prefix
// visited on a line of its own (the empty prefix as an empty line), and
// after each complete word a line with the 1-based positions of its ones,
// written with no separator. Consecutive words differ in few places (the
// second child of a node starts with the digit its first child did not).
// n above kMaxBinaryWordLength is refused with a message.
void print_binary_words_start(int n, int w);
// One node of that walk: `left` more digits holding `w` more ones below the
// prefix of `depth` digits, the next digit tried first being `bit`.
void print_binary_words(int left, int w, int depth, int bit);

// Reads a word and a key word (white-space delimited) from standard input and
// prints the word with letter i shifted by key letter i mod key length
// ('a' = 1 .. 'z' = 26, a sum above 26 reduced by 26). Only the first 12
// letters of the word and of the key take part. Other characters go through
// the same arithmetic on their character codes.
void word_cipher_demo();

}  // namespace kodra
