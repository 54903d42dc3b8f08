// How a batch line is cut into words: as a shell would cut the same command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_words.h"

namespace {

using dlgctl::splitCommandLine;
using Words = std::vector<std::string>;

TEST(CommandWordsTest, CutsLikeAShell) {
  struct Case {
    const char* line;
    Words words;
  } cases[] = {
      {"get Tarvok 1000", {"get", "Tarvok", "1000"}},
      {"  get\t \tx  ", {"get", "x"}},
      {R"(get "Tarvok 2.1" 1000)", {"get", "Tarvok 2.1", "1000"}},
      {"get 'Tarvok 2.1' 1000", {"get", "Tarvok 2.1", "1000"}},
      {R"(get Tarvok\ 2.1 1000)", {"get", "Tarvok 2.1", "1000"}},
      // Pieces that touch make one word.
      {R"(set x 1 a"b c"'d e'f)", {"set", "x", "1", "ab cd ef"}},
      // Inside double quotes only \" and \\ are escapes.
      {R"(set x 1 "say \"hi\" \\ \n")", {"set", "x", "1", R"(say "hi" \ \n)"}},
      // Single quotes keep backslashes and double quotes as they are.
      {R"(set x 1 'a\"b')", {"set", "x", "1", R"(a\"b)"}},
      {R"(set x 1 "")", {"set", "x", "1", ""}},
      {"set x 1 ''", {"set", "x", "1", ""}},
      // A # only starts a comment in front of the first word.
      {"set x 1 #FF", {"set", "x", "1", "#FF"}},
      {R"("#x" 1)", {"#x", "1"}},
      {"get Peer\xC3\xA8 100", {"get", "Peer\xC3\xA8", "100"}},
  };
  for (const auto& c : cases) {
    const auto split = splitCommandLine(c.line);
    EXPECT_FALSE(split.problem.has_value()) << c.line << ": " << split.problem.value_or("");
    EXPECT_EQ(split.words, c.words) << c.line;
  }
}

TEST(CommandWordsTest, BlankLinesAndCommentsHoldNoCommand) {
  for (const char* line : {"", "   ", "\t", "# set x 1 2", "   #get"}) {
    const auto split = splitCommandLine(line);
    EXPECT_FALSE(split.problem.has_value()) << line;
    EXPECT_TRUE(split.words.empty()) << line;
  }
}

TEST(CommandWordsTest, UnfinishedQuotesAndEscapesAreRefused) {
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {R"(get "Tarvok 2.1 1000)", "double quote"},
      {R"(get "Tarvok \" 1000)", "double quote"},
      {"get 'Tarvok 1000", "single quote"},
      {R"(get Tarvok\)", "backslash"},
  };
  for (const auto& c : cases) {
    const auto split = splitCommandLine(c.line);
    ASSERT_TRUE(split.problem.has_value()) << c.line;
    EXPECT_NE(split.problem->find(c.says), std::string::npos) << *split.problem;
    EXPECT_TRUE(split.words.empty()) << c.line;
  }
}

}  // namespace
