// Records corpus result lines with whatever canonical search it is linked
// with (record.sh builds it against a chosen commit):
//   record_corpus gen               every generated entry
//   record_corpus file PATH NAME    every block of the matrix file PATH
// Each line: "<id> | <results>", the format of golden.txt.
#include <cstdio>
#include <string>

#include "support/corpus.h"

int main(int argc, char** argv) {
  using namespace kodra_test;
  const std::string what = argc > 1 ? argv[1] : "";
  std::vector<corpus_entry> entries;
  if (what == "gen" && argc == 2) {
    for (const std::string& spec : corpus_generated_specs()) {
      const corpus_entry e = corpus_build(spec);
      std::printf("%s | %s\n", e.id.c_str(), corpus_result(e).c_str());
      std::fflush(stdout);
    }
    return 0;
  }
  if (what == "file" && argc == 4) {
    std::string error;
    entries = corpus_read_file(argv[2], argv[3], error);
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    for (const corpus_entry& e : entries) std::printf("%s | %s\n", e.id.c_str(), corpus_result(e).c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: record_corpus gen | record_corpus file PATH NAME\n");
  return 2;
}
