/*
 * Parses JSON text into a tree of values that remember where they stood, and builds the messages
 * that point back into a file. parse() runs a Parser, which recurses through the text, stops at
 * the first error and, once the whole text has been accepted, links the values to their parents.
 * The accessors here answer a wrong kind with zero, an empty string or span, or null. The parent
 * links give path(), and where() and message() join it with the stored line and column, so these
 * need values of a finished document.
 */
#include "engine/content/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "engine/core/compat.h"

namespace eng::json {

namespace {

const Value& nullValue() {
    static const Value v;
    return v;
}

// A number too large or too small for a double: which of the two, from the place of its first
// non-zero digit and its exponent.
bool overflows(std::string_view token) {
    // Called only after the conversion reported out of range, so the number is far from 1 and the
    // sign of its power of ten decides. "0.001e400" has lead -3 and exponent 400, sum 397: too
    // large. "123e-400" has lead 2, sum -398: too small.
    std::size_t i = token.starts_with('-') ? 1 : 0;
    const std::size_t intStart = i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
    const std::string_view whole = token.substr(intStart, i - intStart);
    std::string_view fraction;
    if (i < token.size() && token[i] == '.') {
        const std::size_t fracStart = ++i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
        fraction = token.substr(fracStart, i - fracStart);
    }
    long long exponent = 0;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        const bool negative = ++i < token.size() && token[i] == '-';
        if (i < token.size() && (token[i] == '-' || token[i] == '+')) ++i;
        // The cap keeps a very long exponent from overflowing the long long; one more digit after
        // the cap still fits.
        for (; i < token.size(); ++i) exponent = std::min(exponent * 10 + (token[i] - '0'), 1'000'000'000LL);
        if (negative) exponent = -exponent;
    }
    long long lead = 0;  // the power of ten of the first non-zero digit, before the exponent
    if (std::size_t k = whole.find_first_not_of('0'); k != std::string_view::npos)
        lead = static_cast<long long>(whole.size() - 1 - k);
    else if (std::size_t f = fraction.find_first_not_of('0'); f != std::string_view::npos)
        lead = -static_cast<long long>(f + 1);
    else return false;  // zero
    return lead + exponent > 0;
}

// cp must not be a surrogate; readEscape has ruled those out. The number of bytes follows from its
// size: U+20AC falls in the third range and becomes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The length of the UTF-8 sequence at the start of `s` (well-formed as RFC 3629 has it: no overlong
// forms, no surrogates, nothing past U+10FFFF), or 0.
std::size_t utf8Length(std::string_view s) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    auto tail = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    // s must not be empty, as byte 0 is read unchecked. tail() does check the length, so a
    // sequence cut off by the end of the text gives 0.
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong two-byte forms.
    if (c >= 0xC2 && c <= 0xDF) return tail(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!tail(1) || !tail(2)) return 0;
        if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
        if (c == 0xED && b(1) >= 0xA0) return 0;  // a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!tail(1) || !tail(2) || !tail(3)) return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;   // overlong
        if (c == 0xF4 && b(1) >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

void escapeInto(std::string& out, std::string_view s) {
    for (char ch : s) {
        // The control character test needs the unsigned value: where char is signed, a UTF-8 byte
        // from 0x80 up would compare below 0x20 and be escaped.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
}

// Paths up to 168 bytes stay whole. A longer one keeps about 80 bytes at each end, cut at a '/'
// where one is found so that a token is not split. If the only '/' near the front is the leading
// one, the head would be empty, so it is cut at byte 80 instead.
std::string shortenPath(const std::string& path) {
    constexpr std::size_t kKeep = 80;
    if (path.size() <= 2 * kKeep + 8) return path;
    std::size_t head = path.rfind('/', kKeep);
    std::size_t tail = path.find('/', path.size() - kKeep);
    if (head == std::string::npos || head == 0) head = kKeep;
    if (tail == std::string::npos) tail = path.size() - kKeep;
    return path.substr(0, head) + "/..." + path.substr(tail);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Values

Value::~Value() = default;

// Integers and plain numbers both store a Number, so this works for either; other kinds give 0.
double Value::number() const {
    const Number* n = std::get_if<Number>(&data_);
    return n ? n->value : 0.0;
}

std::int64_t Value::integer() const {
    if (kind_ != Kind::Integer) return 0;
    // The magnitude is stored without its sign. Subtracting it from 0 in unsigned arithmetic lets
    // -9223372036854775808 through, whose magnitude 2^63 does not fit a positive int64.
    const std::uint64_t m = std::get<Number>(data_).magnitude;
    return negative_ ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m);
}

std::uint64_t Value::unsignedInteger() const {
    return kind_ == Kind::Integer && !negative_ ? std::get<Number>(data_).magnitude : 0;
}

const std::string& Value::string() const {
    static const std::string none;
    const std::string* s = std::get_if<std::string>(&data_);
    return s ? *s : none;
}

std::size_t Value::size() const {
    return kind_ == Kind::Array ? elements().size() : members().size();
}

std::span<const Value> Value::elements() const {
    const auto* e = std::get_if<std::vector<Value>>(&data_);
    return e ? std::span<const Value>(*e) : std::span<const Value>();
}

// An index past the end, or any index on a value that is not an array, gives a shared null value,
// so the returned reference is valid either way.
const Value& Value::operator[](std::size_t index) const {
    const std::span<const Value> e = elements();
    return index < e.size() ? e[index] : nullValue();
}

std::span<const Member> Value::members() const {
    const auto* o = std::get_if<std::unique_ptr<Object>>(&data_);
    return o ? std::span<const Member>((*o)->members) : std::span<const Member>();
}

const Value* Value::find(std::string_view key) const {
    const auto* o = std::get_if<std::unique_ptr<Object>>(&data_);
    if (!o) return nullptr;
    // members keeps the file's order, while byKey holds positions sorted by key, so the lookup is
    // a binary search. It relies on index() having run, which happens once the object's closing
    // brace has been read.
    const std::vector<Member>& members = (*o)->members;
    const std::vector<std::uint32_t>& byKey = (*o)->byKey;
    auto it = std::lower_bound(byKey.begin(), byKey.end(), key,
                               [&](std::uint32_t i, std::string_view k) { return members[i].key < k; });
    return it != byKey.end() && members[*it].key == key ? &members[*it].value : nullptr;
}

std::string Value::path() const {
    // Climbs from the value to the root, which has no parent and adds nothing, then writes the
    // chain from the top down. For a child of an object, index_ is the position in members, and
    // the key is fetched from there.
    std::vector<const Value*> chain;
    for (const Value* v = this; v->parent_; v = v->parent_) chain.push_back(v);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Value& v = **it;
        out += '/';
        if (v.parent_->kind_ == Kind::Object) out += pointerToken(v.parent_->members()[v.index_].key);
        else out += std::to_string(v.index_);
    }
    return out;
}

std::string_view Value::kindName() const {
    switch (kind_) {
    case Kind::Null: return "null";
    case Kind::Boolean: return "a boolean";
    case Kind::Integer: return "an integer";
    case Kind::Number: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
    }
    return "a value";
}

std::string Value::brief() const {
    switch (kind_) {
    case Kind::Null: return "null";
    case Kind::Boolean: return bool_ ? "true" : "false";
    // The stored magnitude is printed, not the double, so integers above 2^53 keep their digits.
    case Kind::Integer: return (negative_ ? "-" : "") + std::to_string(std::get<Number>(data_).magnitude);
    case Kind::Number: {
        char buf[32];
        auto [end, ec] = eng::compat::toChars(buf, buf + sizeof buf, number());
        return ec == std::errc() ? std::string(buf, end) : "a number";
    }
    case Kind::String: {
        const std::string& text = string();
        std::string out = "\"";
        // The cut is made before escaping, so an escape is not split in two; 40 counts bytes of
        // the text, not characters.
        escapeInto(out, std::string_view(text).substr(0, 40));
        out += text.size() > 40 ? "...\"" : "\"";
        return out;
    }
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
    }
    return "a value";
}

// The root sits on the heap, so moving a Document leaves the values in place, and the parent
// pointers and other pointers into the tree stay good.
Document::Document() : root_(std::make_unique<Value>()) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

// ---------------------------------------------------------------------------------------------
// The parser: recursive descent, one level of recursion per array or object, kMaxDepth at most.

class Parser {
public:
    Parser(std::string_view text, std::string_view file) : text_(text), file_(file) {}

    std::optional<Document> run(std::string& error) {
        Document doc;
        if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;  // a byte-order mark some editors write
        skipSpace();
        if (readValue(*doc.root_, 0)) {
            skipSpace();
            if (pos_ < text_.size()) fail("expected the end of the file after the value, got " + got());
        }
        if (!error_.empty()) {
            error = std::move(error_);
            return std::nullopt;
        }
        link(*doc.root_);
        return doc;
    }

private:
    // A step down the tree: the key or index of the value being read, for the path in a message.
    struct Step {
        std::string_view key;
        std::size_t index = 0;
        bool isKey = false;
    };

    bool fail(const std::string& why) { return fail(why, here()); }
    // Only the first error is kept. The path comes from steps_, which at this moment still holds
    // the way down to the failing value. The result is false on both returns, so a caller can pass
    // it straight up with "return fail(...)".
    bool fail(const std::string& why, Location at) {
        if (!error_.empty()) return false;
        std::string path;
        for (const Step& s : steps_) path += "/" + (s.isKey ? pointerToken(s.key) : std::to_string(s.index));
        error_ = std::string(file_) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                 (path.empty() ? "/" : shortenPath(path)) + ": not valid JSON (" + why + ")";
        return false;
    }

    // What stands at the reading position, for a message.
    std::string got() const {
        if (pos_ >= text_.size()) return "the end of the file";
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '\'') return "a single quote";
        if (c > 0x20 && c < 0x7F) return std::string("'") + text_[pos_] + "'";
        char buf[16];
        std::snprintf(buf, sizeof buf, "byte 0x%02x", c);
        return buf;
    }

    // Line and column of the reading position; the position only moves forward, so counting from
    // the last answer keeps a long one-line file linear.
    Location here() {
        for (; counted_ < pos_ && counted_ < text_.size(); ++counted_) {
            // Columns count characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are passed
            // over.
            const auto c = static_cast<unsigned char>(text_[counted_]);
            if (c == '\n') {
                ++location_.line;
                location_.column = 1;
            } else if ((c & 0xC0) != 0x80) {
                ++location_.column;
            }
        }
        return location_;
    }

    void skipSpace() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t'))
            ++pos_;
    }

    bool readValue(Value& v, int depth) {
        // Taken before anything is consumed, so the location is that of the value's first
        // character. The callers have skipped white space by now.
        v.at_ = here();
        if (pos_ >= text_.size()) return fail("expected a value, got the end of the file");
        switch (text_[pos_]) {
        // depth counts the containers around a value: the outermost array or object is read with
        // 1, its direct children with 2, and readContainer compares that with kMaxDepth to bound
        // the recursion.
        case '{': return readObject(v, depth + 1);
        case '[': return readArray(v, depth + 1);
        case '"': v.kind_ = Kind::String; return readString(v.data_.emplace<std::string>());
        case 't': return readWord("true", v, Kind::Boolean, true);
        case 'f': return readWord("false", v, Kind::Boolean, false);
        case 'n': return readWord("null", v, Kind::Null, false);
        default:
            if (text_[pos_] == '-' || (text_[pos_] >= '0' && text_[pos_] <= '9')) return readNumber(v);
            return fail("expected a value, got " + got());
        }
    }

    bool readWord(std::string_view word, Value& v, Kind kind, bool flag) {
        // Only as many bytes as the word has are compared. "truex" passes here and is refused by
        // the caller, which finds an 'x' where a separator or the end should be.
        if (text_.substr(pos_, word.size()) != word) return fail("expected a value, got " + got());
        pos_ += word.size();
        v.kind_ = kind;
        v.bool_ = flag;
        return true;
    }

    // "[...]" or "{...}": `item` reads one element or member; the separators and the end are common.
    template <class ReadItem>
    bool readContainer(Value& v, int depth, Kind kind, char close, const char* what, ReadItem item) {
        if (depth > kMaxDepth)
            return fail("nested deeper than " + std::to_string(kMaxDepth) + " levels of arrays and objects");
        v.kind_ = kind;
        ++pos_;
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == close) {
            ++pos_;
            return true;
        }
        // After a comma the loop goes back to item(), which does not accept a closing bracket, so
        // "[1,]" is an error. The empty container has been dealt with above.
        for (;;) {
            if (!item()) return false;
            skipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                skipSpace();
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == close) {
                ++pos_;
                return true;
            }
            return fail(std::string("expected ',' or '") + close + "' after " + what + ", got " + got());
        }
    }

    bool readArray(Value& v, int depth) {
        std::vector<Value>& elements = v.data_.emplace<std::vector<Value>>();
        return readContainer(v, depth, Kind::Array, ']', "an element", [&] {
            // Pushed before emplace_back, so size() is still the index of the new element. The
            // step is popped on success only; after a failure the parse ends and the leftover does
            // not matter.
            steps_.push_back({{}, elements.size(), false});
            if (!readValue(elements.emplace_back(), depth)) return false;
            steps_.pop_back();
            return true;
        });
    }

    bool readObject(Value& v, int depth) {
        Value::Object& o =
            *v.data_.emplace<std::unique_ptr<Value::Object>>(std::make_unique<Value::Object>());
        return readContainer(v, depth, Kind::Object, '}', "a member", [&] { return readMember(o, depth); }) &&
               index(o);
    }

    bool readMember(Value::Object& o, int depth) {
        if (pos_ >= text_.size() || text_[pos_] != '"')
            return fail("expected a key in double quotes, got " + got());
        // m stays valid while readValue recurses, since o.members grows only when the next member
        // starts. The step pushed below views m.key and depends on that too.
        Member& m = o.members.emplace_back();
        m.keyLocation = here();
        if (!readString(m.key)) return false;
        skipSpace();
        if (pos_ >= text_.size() || text_[pos_] != ':')
            return fail("expected ':' after the key, got " + got());
        ++pos_;
        skipSpace();
        steps_.push_back({m.key, 0, true});
        if (!readValue(m.value, depth)) return false;
        steps_.pop_back();
        return true;
    }

    // Sorts the members for find(); a key given twice is an error, since one of its values would be
    // dropped without a word.
    bool index(Value::Object& o) {
        // Positions are sorted rather than the members, so these keep their file order. Equal keys
        // end up side by side, and the stable sort leaves the earlier one in front, which makes
        // "first at" name the earlier place.
        o.byKey.resize(o.members.size());
        for (std::uint32_t i = 0; i < o.byKey.size(); ++i) o.byKey[i] = i;
        std::stable_sort(o.byKey.begin(), o.byKey.end(), [&](std::uint32_t a, std::uint32_t b) {
            return o.members[a].key < o.members[b].key;
        });
        for (std::size_t i = 1; i < o.byKey.size(); ++i) {
            const Member& first = o.members[o.byKey[i - 1]];
            const Member& again = o.members[o.byKey[i]];
            if (first.key != again.key) continue;
            steps_.push_back({again.key, 0, true});
            // The second key's location is passed in because the reading position is already past
            // the closing brace.
            return fail("the key \"" + again.key + "\" is given twice (first at " +
                            std::to_string(first.keyLocation.line) + ":" +
                            std::to_string(first.keyLocation.column) + ")",
                        again.keyLocation);
        }
        return true;
    }

    // Expects pos_ on the opening quote and leaves it after the closing one. Plain text is copied
    // one whole UTF-8 sequence at a time, so a broken sequence is reported where it starts.
    bool readString(std::string& out) {
        ++pos_;  // the opening quote
        for (;;) {
            if (pos_ >= text_.size()) return fail("a string runs to the end of the file");
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c == '\\') {
                if (!readEscape(out)) return false;
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character in a string must be written as an escape such as \\n");
            const std::size_t n = utf8Length(text_.substr(pos_));
            if (n == 0) return fail("a string holds " + got() + ", which is not UTF-8 text");
            out.append(text_.substr(pos_, n));
            pos_ += n;
        }
    }

    // pos_ moves only when all four digits are good, so a failure is reported at the first of
    // them, not in the middle.
    bool readHex4(std::uint32_t& out) {
        if (pos_ + 4 > text_.size()) return fail("\\u needs four hexadecimal digits");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[pos_ + i];
            const int d = h >= '0' && h <= '9'   ? h - '0'
                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                 : -1;
            if (d < 0) return fail("\\u needs four hexadecimal digits");
            out = out * 16 + static_cast<std::uint32_t>(d);
        }
        pos_ += 4;
        return true;
    }

    bool readEscape(std::string& out) {
        ++pos_;
        if (pos_ >= text_.size()) return fail("a string runs to the end of the file");
        const char e = text_[pos_];
        // Two parallel tables: the character after the backslash is looked up in kFrom, and the
        // one at the same place in kTo is what it stands for. An addition has to go at the same
        // place in both.
        constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
        if (std::size_t k = kFrom.find(e); k != std::string_view::npos) {
            out += kTo[k];
            ++pos_;
            return true;
        }
        if (e != 'u') return fail(std::string("unknown escape \\") + (e > 0x20 && e < 0x7F ? e : '?'));
        ++pos_;
        std::uint32_t cp = 0;
        if (!readHex4(cp)) return false;
        // A low surrogate is legal only as the second half of a pair, which the next branch
        // consumes, so one met here stands alone.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("a \\u escape holds a lone low surrogate");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (text_.substr(pos_, 2) != "\\u")
                return fail("a high surrogate needs a low surrogate after it");
            pos_ += 2;
            if (!readHex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("a high surrogate needs a low surrogate after it");
            // Each half carries 10 bits: D83D followed by DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, cp);
        return true;
    }

    bool digits() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }

    bool readNumber(Value& v) {
        const std::size_t start = pos_;
        const bool negative = text_[pos_] == '-';
        if (negative) ++pos_;
        const std::size_t intStart = pos_;
        if (!digits()) return fail("expected a digit, got " + got());
        if (text_[intStart] == '0' && pos_ - intStart > 1) {
            // Steps back to the zero so that the message points there. here() tolerates this
            // because it was last called at the start of this value, so its count has not passed
            // this place.
            pos_ = intStart;
            return fail("a number does not start with 0 unless it is 0");
        }
        bool integral = true;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            // "1.0" becomes a Number, not an Integer, though its value is whole; the same goes for
            // "1e3" below.
            integral = false;
            if (!digits()) return fail("expected a digit after the decimal point, got " + got());
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            integral = false;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digits()) return fail("expected a digit in the exponent, got " + got());
        }
        const std::string_view token = text_.substr(start, pos_ - start);
        Value::Number& n = v.data_.emplace<Value::Number>();
        v.negative_ = negative;
        if (integral) {
            std::uint64_t m = 0;
            auto [end, ec] =
                std::from_chars(token.data() + (negative ? 1 : 0), token.data() + token.size(), m);
            (void)end;
            // A negative magnitude may reach 2^63, a positive one 2^64 - 1. So
            // 18446744073709551615 is still an Integer, while 18446744073709551616 falls through
            // and is read as a double.
            const std::uint64_t most =
                negative ? std::uint64_t{1} << 63 : std::numeric_limits<std::uint64_t>::max();
            if (ec == std::errc() && m <= most) {
                v.kind_ = Kind::Integer;
                n.magnitude = m;
                // Without the test for 0, "-0" would store a negative zero.
                n.value = m == 0 ? 0.0 : negative ? -static_cast<double>(m) : static_cast<double>(m);
                return true;
            }
            // Beyond 64 bits: read as a plain number.
        }
        v.kind_ = Kind::Number;
        auto [end, ec] = eng::compat::fromChars(token.data(), token.data() + token.size(), n.value);
        (void)end;
        if (ec == std::errc::result_out_of_range) {
            if (overflows(token)) {
                pos_ = start;
                return fail("the number " + std::string(token.substr(0, 40)) + " is too large");
            }
            n.value = negative ? -0.0 : 0.0;  // too small for a double: as near to it as one gets
        }
        return true;
    }

    // The parent links, once every value sits where it stays.
    static void link(Value& v) {
        // The recursion goes no deeper than the parser did, so kMaxDepth bounds it too. The parent
        // pointers refer into the vectors, so adding or moving values afterwards would break them.
        auto adopt = [&v](Value& child, std::uint32_t i) {
            child.parent_ = &v;
            child.index_ = i;
            link(child);
        };
        if (auto* elements = std::get_if<std::vector<Value>>(&v.data_))
            for (std::uint32_t i = 0; i < elements->size(); ++i) adopt((*elements)[i], i);
        if (auto* object = std::get_if<std::unique_ptr<Value::Object>>(&v.data_))
            for (std::uint32_t i = 0; i < (*object)->members.size(); ++i)
                adopt((*object)->members[i].value, i);
    }

    std::string_view text_;
    std::string_view file_;
    std::size_t pos_ = 0;
    std::size_t counted_ = 0;
    Location location_;
    std::vector<Step> steps_;
    std::string error_;
};

// On failure the result is empty and error holds the message; on success error is left as it was.
// Keys and strings are copied into the tree, so text need not outlive the call.
std::optional<Document> parse(std::string_view text, std::string_view file, std::string& error) {
    return Parser(text, file).run(error);
}

// ---------------------------------------------------------------------------------------------
// Messages

std::string pointerToken(std::string_view key) {
    // '~' and '/' have a meaning of their own in a JSON Pointer, so the key "a/b" is written
    // "a~1b" and cannot be taken for two steps.
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

namespace {
std::string place(std::string_view file, Location at, const std::string& path) {
    return std::string(file) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
           (path.empty() ? "/" : shortenPath(path));
}
}  // namespace

std::string where(std::string_view file, const Value& value) {
    return place(file, value.location(), value.path());
}

std::string where(std::string_view file, const Value& object, std::string_view key) {
    // Walks the members instead of calling find(), which returns the value without the key's
    // location. When the key is missing, the object's own position is combined with the path the
    // member would have had, so a message can still name the absent field.
    for (const Member& m : object.members())
        if (m.key == key) return where(file, m);
    return place(file, object.location(), object.path() + "/" + pointerToken(key));
}

std::string where(std::string_view file, const Member& member) {
    // Points at the key rather than the value, which suits complaints about the name itself, such
    // as an unknown field.
    return place(file, member.keyLocation, member.value.path());
}

std::string message(std::string_view file, const Value& value, std::string_view text) {
    // The result reads "file:line:column: path: text", the same shape that Parser::fail gives its
    // errors.
    return where(file, value) + ": " + std::string(text);
}

std::string message(std::string_view file, const Value& object, std::string_view key, std::string_view text) {
    return where(file, object, key) + ": " + std::string(text);
}

std::string message(std::string_view file, const Member& member, std::string_view text) {
    return where(file, member) + ": " + std::string(text);
}

}  // namespace eng::json
