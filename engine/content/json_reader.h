// The one JSON reader of the engine and the game: content, sound recipes, input scripts and settings
// files all read through it. Every value keeps its line and column and knows its JSON path, so every
// message has one form:
//   content/templates/Hull3.json:14:22: /components/1/fields/moveSpeed: expected a number, got a string
// Reading never throws and never recurses without bound: text nested deeper than kMaxDepth arrays and
// objects, a key given twice in one object, bytes that are not UTF-8 and numbers beyond a double are
// errors in that same form.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng::json {

// Far beyond any file the game ships (their deepest nests 17 levels), far below what the stack of a
// sanitizer build holds while the loaders walk a tree.
inline constexpr int kMaxDepth = 256;

struct Location {
    int line = 1;
    int column = 1;  // counted in characters (UTF-8 code points), from 1
};

enum class Kind : unsigned char { Null, Boolean, Integer, Number, String, Array, Object };

struct Member;

// A value of a document; it lives as long as its Document and is read through const references.
class Value {
public:
    Value() = default;
    Value(Value&&) noexcept = default;
    Value& operator=(Value&&) noexcept = default;
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value();

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBoolean() const { return kind_ == Kind::Boolean; }
    // Integers are numbers written without a fraction or an exponent that fit 64 bits.
    bool isInteger() const { return kind_ == Kind::Integer; }
    bool isUnsigned() const { return kind_ == Kind::Integer && !negative_; }
    bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Number; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }

    bool boolean() const { return bool_; }
    double number() const;  // any number; 0 for other kinds
    // An integer's value; one above the signed range wraps as a cast to int64 would.
    std::int64_t integer() const;
    std::uint64_t unsignedInteger() const;
    const std::string& string() const;  // empty for other kinds

    std::size_t size() const;                          // elements or members
    std::span<const Value> elements() const;           // an array's, empty for other kinds
    const Value& operator[](std::size_t index) const;  // an element, or a null value past the end
    std::span<const Member> members() const;           // an object's, in the file's order
    const Value* find(std::string_view key) const;     // a member's value, or null
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    Location location() const { return at_; }
    std::string path() const;  // JSON pointer from the document's root: "" for the root itself

    // For messages: "null", "a boolean", "an integer", "a number", "a string", "an array", "an object".
    std::string_view kindName() const;
    // For messages: a number, true, false, null, a string quoted (shortened when long), "an array" or
    // "an object".
    std::string brief() const;

private:
    friend class Parser;
    struct Number {
        double value = 0;
        std::uint64_t magnitude = 0;  // an integer's absolute value
    };
    struct Object;

    Kind kind_ = Kind::Null;
    bool bool_ = false;
    bool negative_ = false;    // a number written with a minus
    std::uint32_t index_ = 0;  // place among the parent's elements or members
    Location at_;
    const Value* parent_ = nullptr;
    // Only what the kind needs: a document holds tens of thousands of values.
    std::variant<std::monostate, Number, std::string, std::vector<Value>, std::unique_ptr<Object>> data_;
};

struct Member {
    std::string key;
    Location keyLocation;
    Value value;
};

struct Value::Object {
    std::vector<Member> members;       // in the file's order
    std::vector<std::uint32_t> byKey;  // member indices in key order, for find()
};

class Document {
public:
    Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();
    const Value& root() const { return *root_; }

private:
    friend class Parser;
    std::unique_ptr<Value> root_;  // on the heap: the values' parent links point into it
};

// Reads a whole document. On failure: nullopt, and `error` says
//   "<file>:<line>:<column>: <path>: not valid JSON (<why>)"
// where the path leads to the value being read when the text went wrong.
std::optional<Document> parse(std::string_view text, std::string_view file, std::string& error);

// The start of a message about `value`: "<file>:<line>:<column>: <path>" (the path "/" at the root;
// a very long path is shortened in the middle).
std::string where(std::string_view file, const Value& value);
// The same about `key` of the object `object`: at the key when the object has it, else (a missing
// key) at the object, with the key's path.
std::string where(std::string_view file, const Value& object, std::string_view key);
// The same about a member: at its key.
std::string where(std::string_view file, const Member& member);
// `where(...) + ": " + text`.
std::string message(std::string_view file, const Value& value, std::string_view text);
std::string message(std::string_view file, const Value& object, std::string_view key, std::string_view text);
std::string message(std::string_view file, const Member& member, std::string_view text);

// A key as one JSON pointer token ('~' and '/' escaped).
std::string pointerToken(std::string_view key);

}  // namespace eng::json
