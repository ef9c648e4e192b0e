// The widths and digits the README and the man pages state, held to the
// constants the layout takes them from (number_text.h): the sentences
// that give them, the examples of output, and every count of columns or
// significant digits the documents name.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "number_text.h"

namespace {

using listio::detail::list_integer_field;
using listio::detail::list_real_field;
using listio::detail::real_digit_scale;
using listio::detail::real_significant_digits;

const std::string repository = EXAMPLES_DIR "/..";
const std::vector<std::string> documents = {"README.md", "man/pointscan.1", "man/pritisak.1",
                                            "man/primefile.1", "man/primeask.1"};

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The document as written, with the roff escapes of a minus sign and of
// the fonts taken out.
std::string source(const std::string& name) {
  std::ifstream in(repository + "/" + name);
  EXPECT_TRUE(in) << "cannot read " << name;
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  replace_all(text, "\\-", "-");
  for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP"}) replace_all(text, font, "");
  return text;
}

// The same with every run of blanks and line ends made one blank, so that a
// sentence reads as one line however it is broken.
std::string prose(const std::string& name) {
  std::string text = source(name);
  std::string joined;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || (!joined.empty() && joined.back() != ' ')) joined += blank ? ' ' : c;
  }
  return joined;
}

std::string number(int value) { return std::to_string(value); }

// The English word the README uses for a count of blanks.
std::string word(int value) {
  static const char* const words[] = {"zero",   "one",      "two",      "three",   "four",   "five",
                                      "six",    "seven",    "eight",    "nine",    "ten",    "eleven",
                                      "twelve", "thirteen", "fourteen", "fifteen", "sixteen"};
  EXPECT_LT(value, static_cast<int>(std::size(words))) << "no word for " << value;
  return value < static_cast<int>(std::size(words)) ? words[value] : number(value);
}

// `text` right-justified in a field of `width` columns.
std::string field(const std::string& text, int width) {
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// A console line of numbers only: the record's leading blank is consumed as
// line control, which leaves the first field as it is.
std::string number_line(const std::vector<std::string>& reals) {
  std::string line;
  for (const std::string& real : reals)
    line += field(real, line.empty() ? list_real_field : list_real_field + 1);
  return "\n" + line + "\n";
}

struct statement {
  const char* document;
  std::string text;
  bool in_prose;  // sought with blanks and line ends joined, else as written
};

const std::vector<statement> statements = {
    {"README.md",
     "own: " + number(list_integer_field) + " columns for an integer, " + number(list_real_field) +
         " for a real, one more after another number.",
     true},
    {"README.md",
     "`unesite" + field("1", list_integer_field) + ". clan niza` (" + word(list_integer_field - 1) +
         " blanks and the 1)",
     false},
    {"README.md", "followed by " + word(list_integer_field) + " blanks and the 3, one of them the text's own",
     true},
    {"README.md", "\nukupno tacaka " + field("3", list_integer_field) + "\n", false},
    {"README.md",
     "\nnajlevlja tacka " + field("-5.000000", list_real_field) + field("1.000000", list_real_field + 1),
     false},
    {"README.md", "\nOd koordinatnog pocetka je udaljena " + field("7.280110", list_real_field) + "\n",
     false},
    {"README.md", number_line({"5.000000", "5.099020", "7.280110"}), false},

    {"man/pointscan.1",
     "an integer after a text takes " + number(list_integer_field) + " columns, a real after a text " +
         number(list_real_field) + " columns and a real after another number " + number(list_real_field + 1) +
         " columns; reals show " + number(real_significant_digits) +
         " significant digits, in exponent form below 1 and from " + std::to_string(real_digit_scale) +
         " on.",
     true},
    {"man/pointscan.1", "\nukupno tacaka " + field("3", list_integer_field) + "\n", false},
    {"man/pointscan.1",
     "\nnajniza tacka " + field("2.000000", list_real_field) + field("-7.000000", list_real_field + 1) + "\n",
     false},
    {"man/pointscan.1",
     "\nnajudaljenija tacka je " + field("2.000000", list_real_field) +
         field("-7.000000", list_real_field + 1) + "\n",
     false},
    {"man/pointscan.1", "\nOd koordinatnog pocetka je udaljena " + field("7.280110", list_real_field) + "\n",
     false},
    {"man/pointscan.1", number_line({"5.000000", "5.099020", "7.280110"}), false},

    {"man/pritisak.1",
     "an integer takes " + number(list_integer_field) + " columns (" + number(list_integer_field + 1) +
         " after another number), a real after a text " + number(list_real_field) +
         " columns and a real after another number " + number(list_real_field + 1) + " columns; reals show " +
         number(real_significant_digits) + " significant digits, in exponent form below 1 and from " +
         std::to_string(real_digit_scale) + " on.",
     true},
    {"man/pritisak.1", "shown with " + number(real_significant_digits) + " significant digits.", true},
    {"man/pritisak.1", "\n" + field("1", list_integer_field) + field("3", list_integer_field + 1) + "\n",
     false},
    {"man/pritisak.1", "\nza gustinu ro=" + field("1000.000000", list_real_field) + "kg/m3\n", false},
    {"man/pritisak.1",
     "\npritisak na visini h=" + field("10.000000", list_real_field) + "m iznosi " +
         field("98100.010000", list_real_field) + "Pa\n",
     false},
    {"man/pritisak.1", number_line({"9810.000000", "19620.000000", "98100.010000"}), false},

    {"man/primefile.1", "Integers are right-justified in " + number(list_integer_field) + " columns.", true},
    {"man/primeask.1", "Integers are right-justified in " + number(list_integer_field) + " columns.", true},
};

TEST(NumberLayoutDocuments, StateTheLayoutsWidths) {
  for (const statement& s : statements) {
    const std::string text = s.in_prose ? prose(s.document) : source(s.document);
    EXPECT_NE(text.find(s.text), std::string::npos) << s.document << " does not say:\n" << s.text;
  }
}

// Every count of columns and of significant digits a document names in
// figures is one of the layout's, so that no other sentence keeps a stale
// width.
TEST(NumberLayoutDocuments, NameNoOtherWidths) {
  const std::set<int> widths = {list_integer_field, list_integer_field + 1, list_real_field,
                                list_real_field + 1};
  const std::regex columns("([0-9]+) columns");
  const std::regex digits("([0-9]+) significant digits");
  int named = 0;
  for (const std::string& name : documents) {
    const std::string text = prose(name);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), columns); m != std::sregex_iterator(); ++m) {
      ++named;
      EXPECT_EQ(widths.count(std::stoi((*m)[1])), 1u) << name << ": " << m->str();
    }
    for (auto m = std::sregex_iterator(text.begin(), text.end(), digits); m != std::sregex_iterator(); ++m) {
      ++named;
      EXPECT_EQ(std::stoi((*m)[1]), real_significant_digits) << name << ": " << m->str();
    }
  }
  EXPECT_GE(named, 10);  // the sentences above are among them
}

}  // namespace
