/*
 * Converts numbers to text in the machine's own forms, reads text back as a number, and formats
 * values through print masks. The plain forms go through Decimal: the value is rounded to its
 * significant digits, then laid out in fixed or exponent notation. A mask is split into literal
 * and field pieces, kept in a small cache for each thread, and format_using walks those pieces
 * along with the values. Whole numbers take a short path there; what it declines goes through
 * Decimal.
 */
#include "console/numbers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/cp437.h"
#include "console/failure.h"

namespace console {
namespace {

constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 16;

// A decimal: value = 0.digits x 10^exponent, digits without leading or
// trailing zeros ("" for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// The first `keep` digits of `all`, rounded at the next one (halves away
// from zero), without trailing zeros. A carry past the first digit makes a
// new leading 1 and raises `exponent`.
std::string rounded_digits(std::string_view all, int keep, int& exponent) {
  // With keep 2, "996" is cut to "99"; the 6 rounds it up, both nines turn to 0, and a 1 is put in
  // front. Stripping the zeros leaves "1" with the exponent one higher.
  std::string kept(all.substr(0, static_cast<std::size_t>(keep)));
  if (static_cast<std::size_t>(keep) < all.size() && all[keep] >= '5') {
    int i = keep - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
      ++exponent;
    } else {
      ++kept[i];
    }
  }
  while (!kept.empty() && kept.back() == '0') kept.pop_back();
  return kept;
}

// Rounds to `significant` digits, halves away from zero, from the exact
// binary value (40 digits of it are more than a double ever needs here).
Decimal to_decimal(double value, int significant) {
  Decimal d;
  // Zero and NaN both come back without digits, which the callers print as zero.
  if (value == 0 || !std::isfinite(value)) {
    if (std::isinf(value)) {  // never shown on the machine: the largest double
      value = std::copysign(DBL_MAX, value);
    } else {
      return d;
    }
  }
  d.negative = value < 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.40e", std::fabs(value));
  // buf: d.dddd...e[+-]xx
  std::string all;
  all.push_back(buf[0]);
  const char* p = buf + 2;
  while (*p != 'e') all.push_back(*p++);
  // printf puts one digit before the point where Decimal has none, hence the 1 added: 12.5 is
  // written 1.25e+01 and gets exponent 2.
  int exp10 = std::atoi(p + 1) + 1;
  d.digits = rounded_digits(all, significant, exp10);
  d.exponent = exp10;
  return d;
}

// Plain digits of a decimal in fixed notation ("12.5", ".05", "1200").
std::string fixed_digits(const Decimal& d) {
  std::string out;
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent > 0) {
    // Places beyond the stored digits are filled with zeros: "12" with exponent 4 gives 1200,
    // while "125" with exponent 2 gives 12.5.
    for (int i = 0; i < d.exponent; ++i) out.push_back(i < n ? d.digits[i] : '0');
    if (n > d.exponent) {
      out.push_back('.');
      out.append(d.digits, d.exponent, std::string::npos);
    }
  } else {
    out.push_back('.');
    // A negative exponent counts the zeros after the point: "5" with exponent -1 gives .05.
    out.append(-d.exponent, '0');
    out += d.digits;
  }
  return out;
}

// Needs at least one digit; number_digits answers for zero before it comes here. "15" with
// exponent 11 becomes 1.5E+10, the exponent having two digits or more.
std::string exponent_digits(const Decimal& d, char letter) {
  std::string out;
  out.push_back(d.digits[0]);
  if (d.digits.size() > 1) {
    out.push_back('.');
    out.append(d.digits, 1, std::string::npos);
  }
  int e = d.exponent - 1;
  out.push_back(letter);
  out.push_back(e < 0 ? '-' : '+');
  e = std::abs(e);
  if (e < 10) out.push_back('0');
  out += std::to_string(e);
  return out;
}

// Digits of a number as the machine printed it, without sign.
std::string number_digits(const Decimal& d, int significant, char letter) {
  if (d.digits.empty()) return "0";
  const int n = static_cast<int>(d.digits.size());
  // Below 1, the zeros after the point count toward the limit as well. With 7 digits, .0000001
  // needs 6 + 1 places and stays fixed, while a tenth of it needs 8 and becomes 1E-08. From 1 up,
  // only the whole part counts, so 10000000 becomes 1E+07.
  const bool fixed = d.exponent > 0 ? d.exponent <= significant : (-d.exponent + n) <= significant;
  return fixed ? fixed_digits(d) : exponent_digits(d, letter);
}

std::string signed_form(double value, int significant, char letter, bool blank_for_positive) {
  Decimal d = to_decimal(value, significant);
  std::string out;
  if (d.negative && !d.digits.empty())
    out.push_back('-');
  else if (blank_for_positive)
    out.push_back(' ');
  out += number_digits(d, significant, letter);
  return out;
}

// Rounds a decimal to `places` digits after the point, halves away from zero.
Decimal round_to_places(Decimal d, int places) {
  if (d.digits.empty()) return d;
  // For 12.345 to two places this is 2 + 2 = 4 digits of five, giving 12.35.
  const int keep = d.exponent + places;  // digits that stay
  const int n = static_cast<int>(d.digits.size());
  if (keep >= n) return d;
  // Even the first digit lies beyond the one that decides the rounding, so the result is zero:
  // .004 to one place has keep -1. A keep of exactly 0 can still round up, as .7 to no places
  // becomes 1.
  if (keep < 0) {
    d.digits.clear();
    return d;
  }
  d.digits = rounded_digits(d.digits, keep, d.exponent);
  return d;
}

struct NumericField {
  int integer_positions = 0;  // '#' before the point, commas included
  int decimals = 0;
  bool point = false;
  bool commas = false;
  int width() const { return integer_positions + (point ? 1 + decimals : 0); }
};

std::string group_thousands(const std::string& digits) {
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    // A comma goes wherever a multiple of three digits remains: 1234567 gets one before the 2 and
    // one before the 5.
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// Output of a mask, kept in a small buffer of its own until it is done.
class MaskOutput {
 public:
  void put(char c) {
    if (n_ == sizeof buf_) spill();
    buf_[n_++] = c;
  }
  void put(const std::string& text) {
    // What is buffered moves out first, so that the pieces stay in order; a text larger than the
    // whole buffer then goes straight to more_.
    if (text.size() > sizeof buf_ - n_) spill();
    if (text.size() > sizeof buf_) {
      more_ += text;
      return;
    }
    std::memcpy(buf_ + n_, text.data(), text.size());
    n_ += text.size();
  }
  std::string finish() {
    if (more_.empty()) return std::string(buf_, n_);
    spill();
    // A member is not moved by a plain return, so the move is spelled out to save a copy.
    return std::move(more_);
  }

 private:
  void spill() {
    more_.append(buf_, n_);
    n_ = 0;
  }
  char buf_[64];
  std::size_t n_ = 0;
  std::string more_;
};

// Whole numbers without a decimal part: digit by digit.
bool format_whole_fast(MaskOutput& out, const NumericField& f, const UsingValue& v) {
  // Returning false must leave the output untouched, because the caller then formats the same
  // value afresh. Every refusal therefore comes before the first put.
  if (f.point) return false;
  const auto& value = v.get();
  long long x;
  if (const auto* i = std::get_if<long long>(&value)) {
    x = *i;
  } else if (const auto* fv = std::get_if<float>(&value)) {
    // The negated comparison also turns away NaN. From 1e7 on, a float has more whole digits than
    // the 7 shown and needs the rounding of format_field.
    if (!(std::fabs(*fv) < 1e7f) || *fv != std::trunc(*fv)) return false;
    x = static_cast<long long>(*fv);
  } else if (const auto* dv = std::get_if<double>(&value)) {
    if (!(std::fabs(*dv) < 1e15) || *dv != std::trunc(*dv)) return false;
    x = static_cast<long long>(*dv);
  } else {
    return false;
  }
  // Within this range the negation below cannot overflow, and the text fits in buf: 15 digits, 4
  // commas and a sign are 20 characters.
  if (x <= -1000000000000000LL || x >= 1000000000000000LL) return false;
  char buf[32];
  int n = 0;
  unsigned long long u = x < 0 ? static_cast<unsigned long long>(-x) : static_cast<unsigned long long>(x);
  int digits = 0;
  // Digits are produced from the lowest up and put out in reverse further down. The body runs at
  // least once, so 0 prints as "0".
  do {
    if (f.commas && digits > 0 && digits % 3 == 0) buf[n++] = ',';
    buf[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
    ++digits;
  } while (u != 0);
  if (x < 0) buf[n++] = '-';
  const int w = f.width();
  // A number too wide is still printed whole, after a '%': 1234 in "##" gives %1234.
  if (n > w) {
    out.put('%');
  } else {
    for (int k = n; k < w; ++k) out.put(' ');
  }
  while (n > 0) out.put(buf[--n]);
  return true;
}

std::string format_field(const NumericField& f, const UsingValue& v) {
  Decimal d;
  const auto& value = v.get();
  if (std::holds_alternative<std::string>(value)) throw Failure(error::type_mismatch, "text for a number field");
  if (std::holds_alternative<long long>(value)) {
    long long x = std::get<long long>(value);
    d.negative = x < 0;
    // Negated as unsigned, so that the lowest long long, which has no positive counterpart, comes
    // out right.
    unsigned long long u = d.negative ? 0ULL - static_cast<unsigned long long>(x) : static_cast<unsigned long long>(x);
    if (u != 0) {
      d.digits = std::to_string(u);
      // The exponent is taken before the trailing zeros go: 1200 becomes "12" with exponent 4.
      d.exponent = static_cast<int>(d.digits.size());
      while (d.digits.back() == '0') d.digits.pop_back();
    }
  } else if (std::holds_alternative<float>(value)) {
    d = to_decimal(std::get<float>(value), kSingleDigits);
  } else {
    d = to_decimal(std::get<double>(value), kDoubleDigits);
  }
  d = round_to_places(d, f.decimals);
  std::string int_part, frac_part;
  const int n = static_cast<int>(d.digits.size());
  if (!d.digits.empty() && d.exponent > 0) {
    for (int i = 0; i < d.exponent; ++i) int_part.push_back(i < n ? d.digits[i] : '0');
  }
  for (int i = 0; i < f.decimals; ++i) {
    // Negative for the zeros between the point and the first digit. With .05 in two places the
    // indexes are -1 and 0, giving "05".
    int idx = d.exponent + i;
    frac_part.push_back(idx >= 0 && idx < n ? d.digits[idx] : '0');
  }
  // The zero before the point is shown only if there is room beside the sign: in "#.##", .5 prints
  // as 0.50 but -.5 as -.50.
  if (int_part.empty() && (f.integer_positions > (d.negative ? 1 : 0) || !f.point)) int_part = "0";
  if (f.commas) int_part = group_thousands(int_part);
  std::string s;
  // A value rounded away to nothing loses its sign: -.001 in "##.##" prints as 0.00 after one
  // blank.
  if (d.negative && !d.digits.empty()) s.push_back('-');
  s += int_part;
  if (f.point) {
    s.push_back('.');
    s += frac_part;
  }
  const int w = f.width();
  if (static_cast<int>(s.size()) > w) return "%" + s;
  return std::string(w - s.size(), ' ') + s;
}

std::string format_text_field(int width, const UsingValue& v) {
  const auto& value = v.get();
  if (!std::holds_alternative<std::string>(value)) throw Failure(error::type_mismatch, "number for a text field");
  const std::string& text = std::get<std::string>(value);
  if (width < 0) return text;  // "&"
  std::string out = text_left(text, width);
  std::size_t len = text_length(out);
  if (len < static_cast<std::size_t>(width)) out.append(width - len, ' ');
  return out;
}

}  // namespace

std::string str_single(float value) { return signed_form(value, kSingleDigits, 'E', true); }
std::string str_double(double value) { return signed_form(value, kDoubleDigits, 'D', true); }
std::string print_single(float value) { return str_single(value) + ' '; }
std::string print_double(double value) { return str_double(value) + ' '; }
std::string data_single(float value) { return signed_form(value, kSingleDigits, 'E', false); }
std::string data_double(double value) { return signed_form(value, kDoubleDigits, 'D', false); }

// Falls back to 17 digits, enough to identify any double, when 16 do not read back as the same
// value. The sum .1 + .2 reads back from 16 digits as .3, so it prints as .30000000000000004.
std::string print_double_exact(double value) {
  std::string form = print_double(value);
  if (!std::isfinite(value) || value_of(form) == value) return form;
  return signed_form(value, kDoubleDigits + 1, 'D', true) + ' ';
}

double value_of(std::string_view text) {
  std::string clean;
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  };
  skip_blanks();
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) clean.push_back(text[i++]);
  bool digits = false, point = false;
  for (;;) {
    // Blanks inside a number are passed over, so "1 2.5" reads as 12.5. The first character that
    // does not fit ends it: "12abc" is 12.
    skip_blanks();
    if (i >= text.size()) break;
    char c = text[i];
    if (c >= '0' && c <= '9') {
      clean.push_back(c);
      digits = true;
      ++i;
    } else if (c == '.' && !point) {
      clean.push_back(c);
      point = true;
      ++i;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  skip_blanks();
  // Either letter is rewritten as 'e', since strtod does not take D for an exponent.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    while (j < text.size() && text[j] == ' ') ++j;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) exp.push_back(text[j++]);
    bool exp_digits = false;
    while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ' ')) {
      if (text[j] != ' ') {
        exp.push_back(text[j]);
        exp_digits = true;
      }
      ++j;
    }
    // An exponent letter without digits after it is dropped: "5E" is 5.
    if (exp_digits) clean += exp;
  }
  double v = std::strtod(clean.c_str(), nullptr);
  // Too large a number becomes the largest double with the same sign, as with "1E999".
  if (std::isinf(v)) v = std::copysign(DBL_MAX, v);
  return v;
}

namespace {

// A mask read once into its pieces; programs use the same few masks again
// and again (a status line rewritten for every pixel), so the pieces are kept.
struct MaskPiece {
  enum class Kind : std::uint8_t { literal, number, text } kind;
  NumericField field;
  int text_width = 0;  // -1: the whole text
  std::string literal;
};

struct CompiledMask {
  bool valid = false;
  std::string mask;
  std::vector<MaskPiece> pieces;
  bool has_fields = false;
};

bool starts_number_field(std::string_view mask, std::size_t i) {
  // A point opens a field only when a '#' follows; otherwise it is ordinary text, like the full
  // stop of a sentence.
  return mask[i] == '#' || (mask[i] == '.' && i + 1 < mask.size() && mask[i + 1] == '#');
}

// The numeric field at i ("##,###.##", ".##"); i moves past it.
NumericField read_number_field(std::string_view mask, std::size_t& i) {
  NumericField f;
  for (; i < mask.size(); ++i) {
    const char m = mask[i];
    if (m == '#') {
      (f.point ? f.decimals : f.integer_positions)++;
    } else if (m == ',' && !f.point && f.integer_positions > 0) {
      f.commas = true;
      // A comma also takes up a place: "##,###" is 6 wide, so 12345 fits as 12,345 while 123456
      // overflows to %123,456.
      f.integer_positions++;
    } else if (m == '.' && !f.point) {
      f.point = true;
    } else {
      break;
    }
  }
  return f;
}

// The width of the text field at i: '&' the whole text (-1), '!' one
// character, "\  \" as many as it spans; 0 where none starts there. i moves
// past a field.
int read_text_field(std::string_view mask, std::size_t& i) {
  const char c = mask[i];
  if (c == '&' || c == '!') {
    ++i;
    return c == '&' ? -1 : 1;
  }
  if (c != '\\') return 0;
  std::size_t j = i + 1;
  while (j < mask.size() && mask[j] == ' ') ++j;
  // A backslash without a partner after blanks alone is no field, and i stays put so that the
  // caller prints it as it stands.
  if (j >= mask.size() || mask[j] != '\\') return 0;
  // Both backslashes count, so two blanks between them make a field of 4.
  const int width = static_cast<int>(j - i + 1);
  i = j + 1;
  return width;
}

void add_literal(std::vector<MaskPiece>& pieces, char c) {
  // Neighbouring plain characters share one piece, so each run is put out in a single step.
  if (pieces.empty() || pieces.back().kind != MaskPiece::Kind::literal)
    pieces.push_back({MaskPiece::Kind::literal, {}, 0, {}});
  pieces.back().literal.push_back(c);
}

std::vector<MaskPiece> compile_mask(std::string_view mask, bool& has_fields) {
  std::vector<MaskPiece> pieces;
  std::size_t i = 0;
  while (i < mask.size()) {
    if (starts_number_field(mask, i)) {
      pieces.push_back({MaskPiece::Kind::number, read_number_field(mask, i), 0, {}});
    } else if (const int width = read_text_field(mask, i)) {
      pieces.push_back({MaskPiece::Kind::text, {}, width, {}});
    } else if (mask[i] == '_' && i + 1 < mask.size()) {
      add_literal(pieces, mask[i + 1]);  // the character after '_' as it stands
      i += 2;
    } else {
      add_literal(pieces, mask[i++]);
    }
  }
  has_fields = std::any_of(pieces.begin(), pieces.end(),
                           [](const MaskPiece& p) { return p.kind != MaskPiece::Kind::literal; });
  return pieces;
}

// Slots are refilled in turn, so the reference returned holds only until eight more new masks have
// been compiled on the same thread.
const CompiledMask& compiled(std::string_view mask) {
  thread_local CompiledMask cache[8];
  thread_local unsigned next = 0;
  for (const auto& c : cache)
    if (c.valid && c.mask == mask) return c;
  CompiledMask& slot = cache[next++ % 8];
  slot.mask.assign(mask);
  slot.pieces = compile_mask(mask, slot.has_fields);
  slot.valid = true;
  return slot;
}

}  // namespace

std::string format_using(std::string_view mask, std::initializer_list<UsingValue> values) {
  const CompiledMask& m = compiled(mask);
  MaskOutput out;
  auto it = values.begin();
  // The mask starts over while values remain: "##" with 1 and 2 gives " 1 2". With no values at
  // all, the text before the first field is still printed.
  for (;;) {
    for (const MaskPiece& piece : m.pieces) {
      if (piece.kind == MaskPiece::Kind::literal) {
        out.put(piece.literal);
        continue;
      }
      if (it == values.end()) return out.finish();  // output stops at the first field without a value
      if (piece.kind == MaskPiece::Kind::number) {
        if (!format_whole_fast(out, piece.field, *it)) out.put(format_field(piece.field, *it));
      } else {
        out.put(format_text_field(piece.text_width, *it));
      }
      ++it;
    }
    // A mask without fields uses up no values and would repeat forever, so it is printed once.
    if (it == values.end() || !m.has_fields) return out.finish();
  }
}

}  // namespace console
