/*
 * Gives short JSON texts to json::parse and checks either the values that come out or the exact
 * message for a text that is refused. Accepted texts go through read() and refused ones through
 * errorOf(); both name the source t.json, which is why the expected messages begin with it.
 * Positions are checked as closely as values: lines and columns start at 1, and a path is written
 * with slashes from the root, itself a lone slash. The last test holds the nesting limit to its
 * exact edge.
 */
#include "engine/content/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace json = eng::json;

namespace {

// A refused text marks the test as failed but does not stop it: the caller goes on with a
// default-constructed Document, so later failures may just follow from this one.
json::Document read(std::string_view text) {
    std::string error;
    auto doc = json::parse(text, "t.json", error);
    EXPECT_TRUE(doc) << error;
    return doc ? std::move(*doc) : json::Document();
}

// If the text is accepted after all, the test fails here and the caller still gets a string to
// compare.
std::string errorOf(std::string_view text) {
    std::string error;
    EXPECT_FALSE(json::parse(text, "t.json", error)) << text;
    return error;
}

// The innermost pair counts as a level and stays empty: nested(2, "[", "]") gives [[]].
std::string nested(int depth, std::string_view open, std::string_view close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

}  // namespace

TEST(JsonReader, ValuesKeepTheirKindOrderPlaceAndPath) {
    const json::Document doc = read(
        "{\"z\": 1, \"a\": [true, null, -0, 1.0, 2e1, 18446744073709551615, 18446744073709551616],\n"
        "  \"é\": \"x\\u00e9\\ud83d\\ude00\\n\", \"a/b~c\": {\"k\": -9223372036854775808}}");
    const json::Value& root = doc.root();
    ASSERT_TRUE(root.isObject());
    // Ends the test on a wrong size, because the loop below indexes four members.
    ASSERT_EQ(root.size(), 4u);
    const char* order[] = {"z", "a", "é", "a/b~c"};  // as written, not sorted
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(root.members()[i].key, order[i]);

    const json::Value& a = *root.find("a");
    EXPECT_TRUE(a[0].isBoolean() && a[0].boolean());
    EXPECT_TRUE(a[1].isNull());
    EXPECT_TRUE(a[2].isInteger());
    EXPECT_FALSE(a[2].isUnsigned()) << "written with a minus";
    EXPECT_EQ(a[2].number(), 0.0);
    EXPECT_FALSE(std::signbit(a[2].number())) << "-0 reads as the integer 0";
    EXPECT_TRUE(a[3].isNumber() && !a[3].isInteger()) << "1.0 is no integer";
    EXPECT_EQ(a[4].number(), 20.0);
    EXPECT_FALSE(a[4].isInteger());
    // Element 5 is 2^64 - 1, the largest unsigned 64-bit value; element 6 is one more and so falls
    // over to a double.
    EXPECT_TRUE(a[5].isUnsigned());
    EXPECT_EQ(a[5].unsignedInteger(), 18446744073709551615u);
    EXPECT_FALSE(a[6].isInteger()) << "past 64 bits a number is read as a double";
    EXPECT_DOUBLE_EQ(a[6].number(), 18446744073709551616.0);
    // The array has elements 0 to 6; an index past the end reads as null instead of failing.
    EXPECT_TRUE(a[99].isNull());

    EXPECT_EQ(root.find("é")->string(), "x\xC3\xA9\xF0\x9F\x98\x80\n");
    EXPECT_EQ(root.find("é")->brief(), "\"x\xC3\xA9\xF0\x9F\x98\x80\\n\"")
        << "quoted and escaped for a message";
    EXPECT_EQ(root.find("é")->location().line, 2);
    // Two spaces, a quote, é, a quote, a colon and a space fill columns 1 to 7. In bytes é takes
    // two, which would put the value at 9.
    EXPECT_EQ(root.find("é")->location().column, 8) << "columns count characters, not bytes";
    const json::Value& k = *root.find("a/b~c")->find("k");
    EXPECT_EQ(k.integer(), INT64_MIN);
    // Escaped as in a JSON Pointer: ~ becomes ~0 and / becomes ~1, so a slash inside a key cannot
    // pass for a separator.
    EXPECT_EQ(k.path(), "/a~1b~0c/k");
    EXPECT_EQ(a[5].path(), "/a/5");
    EXPECT_EQ(json::message("t.json", k, "too small"), "t.json:2:48: /a~1b~0c/k: too small");
    EXPECT_EQ(json::where("t.json", root, "z"), "t.json:1:2: /z") << "at the key";
    EXPECT_EQ(json::where("t.json", root, "missing"), "t.json:1:1: /missing") << "at the object";
    EXPECT_EQ(root.find("nope"), nullptr);
}

TEST(JsonReader, BrokenTextNamesFileLineColumnPathAndWhy) {
    struct Case {
        std::string text;
        std::string message;  // the whole message
    };
    // The path names the element being read, even one that is not there: [1, 2, ] under "a" gives
    // /a/2. Trouble with the punctuation after an element belongs to the container, so [1 2] gives
    // the root. A text that ends too early is reported one column past its last character, as the
    // five characters of ["abc give column 6.
    const Case cases[] = {
        {"", "t.json:1:1: /: not valid JSON (expected a value, got the end of the file)"},
        {"{\"a\": [1, 2,\n  ]}", "t.json:2:3: /a/2: not valid JSON (expected a value, got ']')"},
        {"{\"a\" 1}", "t.json:1:6: /: not valid JSON (expected ':' after the key, got '1')"},
        {"{'a': 1}", "t.json:1:2: /: not valid JSON (expected a key in double quotes, got a single quote)"},
        {"[1 2]", "t.json:1:4: /: not valid JSON (expected ',' or ']' after an element, got '2')"},
        {"{\"a\": {\"b\": 1 \"c\": 2}}",
         "t.json:1:15: /a: not valid JSON (expected ',' or '}' after a member, got '\"')"},
        {"{\"a\": 1,\n \"a\": 2}",
         "t.json:2:2: /a: not valid JSON (the key \"a\" is given twice (first at 1:2))"},
        {"[\"abc", "t.json:1:6: /0: not valid JSON (a string runs to the end of the file)"},
        {"[\"a\tb\"]",
         "t.json:1:4: /0: not valid JSON (a control character in a string must be written as an escape "
         "such as \\n)"},
        {"[\"\\q\"]", "t.json:1:4: /0: not valid JSON (unknown escape \\q)"},
        {"[\"\\u12\"]", "t.json:1:5: /0: not valid JSON (\\u needs four hexadecimal digits)"},
        {"[\"\\udc00\"]", "t.json:1:9: /0: not valid JSON (a \\u escape holds a lone low surrogate)"},
        {"[\"\\ud800x\"]",
         "t.json:1:9: /0: not valid JSON (a high surrogate needs a low surrogate after it)"},
        {"[\"\xC3\"]", "t.json:1:3: /0: not valid JSON (a string holds byte 0xc3, which is not UTF-8 text)"},
        {"[\"\xED\xA0\x80\"]",
         "t.json:1:3: /0: not valid JSON (a string holds byte 0xed, which is not UTF-8 text)"},
        {"[01]", "t.json:1:2: /0: not valid JSON (a number does not start with 0 unless it is 0)"},
        {"[1.]", "t.json:1:4: /0: not valid JSON (expected a digit after the decimal point, got ']')"},
        {"[-]", "t.json:1:3: /0: not valid JSON (expected a digit, got ']')"},
        {"[1e+]", "t.json:1:5: /0: not valid JSON (expected a digit in the exponent, got ']')"},
        {"{\"x\": 1e999}", "t.json:1:7: /x: not valid JSON (the number 1e999 is too large)"},
        {"[tru]", "t.json:1:2: /0: not valid JSON (expected a value, got 't')"},
        {"{} {}", "t.json:1:4: /: not valid JSON (expected the end of the file after the value, got '{')"},
        {"// note\n{}", "t.json:1:1: /: not valid JSON (expected a value, got '/')"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.text), c.message) << c.text;
}

TEST(JsonReader, AcceptsWhatStandardJsonAllows) {
    // Tiny numbers become zero or a subnormal, a byte-order mark is skipped, \u0000 is a character.
    const json::Document doc = read("\xEF\xBB\xBF [1e-400, -1e-400, 4.9e-324, \"\\u0000\", \"\\/\"] \r\n");
    // Comparing with == lets -0.0 pass as 0.0, so these two checks do not settle which sign
    // -1e-400 keeps.
    EXPECT_EQ(doc.root()[0].number(), 0.0);
    EXPECT_EQ(doc.root()[1].number(), 0.0);
    EXPECT_GT(doc.root()[2].number(), 0.0);
    // Built with a length, because the literal "\0" would convert to an empty string.
    EXPECT_EQ(doc.root()[3].string(), std::string(1, '\0'));
    EXPECT_EQ(doc.root()[4].string(), "/");
}

// The readers of the engine and the game walk a document recursively: the depth limit is what keeps
// a hostile file from running them out of stack.
TEST(JsonReader, NestingPastTheLimitIsAnErrorAtThePlaceItGoesTooDeep) {
    // Exactly kMaxDepth levels are still accepted; the outermost array holds one element, the next
    // array.
    EXPECT_EQ(read(nested(json::kMaxDepth, "[", "]")).root().size(), 1u);
    std::string objects;
    for (int i = 0; i < json::kMaxDepth; ++i) objects += "{\"a\":";
    // The innermost value is a number, and it does not count as a level of its own.
    objects += "1" + std::string(json::kMaxDepth, '}');
    EXPECT_TRUE(read(objects).root().isObject());

    const std::string tooDeep = nested(json::kMaxDepth + 1, "[", "]");
    const std::string error = errorOf(tooDeep);
    // Each bracket is one column wide, so the first one too many stands at kMaxDepth + 1.
    // Searching with rfind from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind("t.json:1:" + std::to_string(json::kMaxDepth + 1) + ": /0/0/0/", 0), 0u) << error;
    EXPECT_NE(error.find("/.../"), std::string::npos) << "a long path is shortened: " << error;
    EXPECT_NE(error.find("nested deeper than 256 levels"), std::string::npos) << error;
    EXPECT_LT(error.size(), 300u);

    // Far deeper, as a hostile file would be: the same error, no crash.
    for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{"{\"children\":[", "]}"}})
        EXPECT_NE(errorOf(nested(1'000'000, open, close)).find("nested deeper"), std::string::npos) << open;
}
