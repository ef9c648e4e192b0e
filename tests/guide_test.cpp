// docs/guide.md describes every public function and type of the installed
// headers: each name the headers declare stands in the guide's reference,
// and is shown in use, as listio::name, in a code example of the guide.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const std::string source_root = EXAMPLES_DIR "/..";

// The header without the typed layer's internal namespace.
std::string public_part(std::string text) {
  const std::size_t begin = text.find("namespace items {");
  const std::size_t end = text.find("}  // namespace items");
  if (begin != std::string::npos && end != std::string::npos) text.erase(begin, end - begin);
  return text;
}

// The names a header declares: exported functions, classes and structs,
// enumerations, constants and the templates of the typed layer.
std::set<std::string> declared_names(const std::string& header) {
  static const std::regex patterns[] = {
      std::regex(R"(LISTIO_API\s+[^(;]*?\b(\w+)\()"),                                  // exported functions
      std::regex(R"((?:^|\n)(?:class|struct|enum class)\s+(?:LISTIO_API\s+)?(\w+))"),  // types
      std::regex(R"(\ninline constexpr [^=;]*?\b(\w+)\s*[{=])"),                       // constants
      std::regex(R"(\n(?:template <[^>]*>\n)?(?:inline )?(?:class|int|float) (\w+)\()"),  // inline functions
      std::regex(R"(\n  template <class[^>]*>\s*\n\s*class (\w+))"),
  };
  std::set<std::string> names;
  const std::string text = public_part(file_text(source_root + "/listio/include/listio/" + header));
  for (const std::regex& pattern : patterns)
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
      names.insert((*it)[1]);
  return names;
}

const char* const public_headers[] = {"io.h", "statements.h", "arrays.h", "real_store.h"};

// The code of the guide's fenced examples (```cpp), one after another.
std::string code_examples(const std::string& guide) {
  static const std::regex block(R"(```cpp\n([\s\S]*?)```)");
  std::string code;
  for (std::sregex_iterator it(guide.begin(), guide.end(), block), end; it != end; ++it)
    code += (*it)[1].str();
  return code;
}

TEST(Guide, ReferenceNamesEveryPublicFunctionAndType) {
  const std::string text = file_text(source_root + "/docs/guide.md");
  const std::size_t reference = text.find("\n## Reference");
  ASSERT_NE(reference, std::string::npos) << "docs/guide.md has no reference";
  const std::string guide = text.substr(reference);
  for (const char* header : public_headers) {
    const std::set<std::string> names = declared_names(header);
    EXPECT_FALSE(names.empty()) << header;
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(header) + ": " + name);
      EXPECT_TRUE(std::regex_search(guide, std::regex("[^A-Za-z0-9_]" + name + "[^A-Za-z0-9_]")))
          << name << " is not in the reference of docs/guide.md";
    }
  }
}

TEST(Guide, ExamplesShowEveryPublicFunctionAndTypeInUse) {
  const std::string code = code_examples(file_text(source_root + "/docs/guide.md"));
  ASSERT_FALSE(code.empty()) << "docs/guide.md has no code example";
  for (const char* header : public_headers) {
    for (const std::string& name : declared_names(header)) {
      SCOPED_TRACE(std::string(header) + ": " + name);
      EXPECT_TRUE(std::regex_search(code, std::regex("listio::" + name + "[^A-Za-z0-9_]")))
          << "no code example of docs/guide.md uses listio::" << name;
    }
  }
}

}  // namespace
