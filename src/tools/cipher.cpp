#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

#include "core/console.h"
#include "tools/checkers.h"

namespace kodra {
namespace {

// Word and key take part with at most this many letters each.
constexpr std::size_t kCipherLetters = 12;

// The letter values ('a' = 1) of the first kCipherLetters characters of a
// word read from standard input; the end of the input ends the program.
std::vector<int> read_letter_values() {
  std::string word;
  if (!(std::cin >> word)) console_end_of_input(1);
  if (word.size() > kCipherLetters) word.resize(kCipherLetters);
  std::vector<int> values;
  for (const char c : word) values.push_back(static_cast<unsigned char>(c) - 96);
  return values;
}

}  // namespace

void word_cipher_demo() {
  std::cout << "Enter the word to be encrypted:" << std::endl;
  std::vector<int> values = read_letter_values();
  std::cout << "Enter the key word:" << std::endl;
  const std::vector<int> key = read_letter_values();
  // A word read by >> has at least one character, so the key is never empty.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] += key[i % key.size()];
  std::cout << "The encrypted word is:";
  for (int v : values) {
    if (v > 26) v -= 26;
    std::cout << static_cast<char>(v + 96);
  }
  std::cout << std::flush;
}

}  // namespace kodra
