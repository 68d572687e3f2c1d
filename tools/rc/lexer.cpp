// Tokenizer and the few preprocessor directives a resource script uses.
#include "tools/rc/lexer.h"

#include <cctype>
#include <map>
#include <set>

namespace rc {

namespace {

// Turns a resource script and the files it includes into one flat list of tokens ending in an End
// token. Scanner cuts a single file's text into tokens and tracks its line number; Preprocessor
// drives one Scanner for each open file, carries out directives and expands macros on the way to
// the output. Macros, files marked once and the output list are shared across all nested files, so
// definitions take effect in reading order. Errors are thrown as RcError with file and line.
constexpr int kMaxIncludeDepth = 16;

// Keeps the trailing slash, so the result can be put straight before a file name: "res/a.rc" gives
// "res/" and "a.rc" gives an empty string.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Callers run SkipBlanks and check for the end of the text or line before calling Lex, which reads
// the current character unchecked. SkipBlanks stops at a bare newline, because the newline is what
// ends a directive.
class Scanner {
 public:
  Scanner(const std::string& text, const std::string& file) : s_(text), file_(file) {}

  int line() const { return line_; }
  bool AtEnd() const { return i_ >= s_.size(); }
  bool AtLineEnd() const { return AtEnd() || s_[i_] == '\n'; }
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  void NewLine() {
    ++i_;
    ++line_;
  }
  void Skip() { ++i_; }

  // Blanks, comments and backslash-newlines; a block comment may span lines.
  void SkipBlanks() {
    while (!AtEnd()) {
      char c = s_[i_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++i_;
      } else if (c == '\\' && Next(1) == '\n') {
        i_ += 2;
        // A joined line still counts, so that later errors name the right line.
        ++line_;
      } else if (c == '\\' && Next(1) == '\r' && Next(2) == '\n') {
        i_ += 3;
        ++line_;
      } else if (c == '/' && Next(1) == '/') {
        while (!AtLineEnd()) ++i_;
      } else if (c == '/' && Next(1) == '*') {
        int startLine = line_;
        i_ += 2;
        // At the end of the text Peek gives NUL, so the condition stays true and the check inside
        // reports the line where the comment began.
        while (!(Peek() == '*' && Next(1) == '/')) {
          if (AtEnd()) throw RcError(file_, startLine, "unterminated comment");
          if (s_[i_] == '\n') ++line_;
          ++i_;
        }
        i_ += 2;
      } else {
        return;
      }
    }
  }

  Token Lex() {
    Token t{TokenKind::Punct, "", 0, false, file_, line_};
    char c = s_[i_];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      t.kind = TokenKind::Identifier;
      while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
        t.text += s_[i_++];
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) return LexNumber(t);
    if (c == '"') return LexString(t);
    // Signs are tokens of their own, so -1 arrives as "-" and the number 1.
    if (std::string(",|(){}+-~&").find(c) != std::string::npos) {
      t.text = std::string(1, c);
      ++i_;
      return t;
    }
    throw RcError(file_, line_, std::string("unexpected character '") + c + "'");
  }

 private:
  char Next(size_t k) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }

  Token LexNumber(Token& t) {
    t.kind = TokenKind::Number;
    int base = 10;
    if (s_[i_] == '0' && (Next(1) == 'x' || Next(1) == 'X')) {
      base = 16;
      i_ += 2;
    }
    uint64_t value = 0;
    size_t digits = 0;
    // Hex digits are accepted here for either base and tested against the base below. In "12ab"
    // the loop stops at "a", and the check after the suffixes then rejects the whole number.
    while (!AtEnd() && std::isxdigit(static_cast<unsigned char>(s_[i_]))) {
      char d = s_[i_];
      int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10;
      if (v >= base) break;
      value = value * base + v;
      // Testing after each digit keeps the 64-bit value from ever overflowing: at most 0xFFFFFFFF
      // * 16 + 15 is formed before the throw.
      if (value > 0xFFFFFFFFu) throw RcError(file_, line_, "number too large");
      ++i_;
      ++digits;
    }
    if (digits == 0) throw RcError(file_, line_, "malformed number");
    // L marks the number as long; U is accepted and leaves no trace in the token.
    while (!AtEnd() && std::string("lLuU").find(s_[i_]) != std::string::npos) {
      if (s_[i_] == 'l' || s_[i_] == 'L') t.isLong = true;
      ++i_;
    }
    if (!AtEnd() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) {
      throw RcError(file_, line_, "malformed number");
    }
    t.value = static_cast<uint32_t>(value);
    return t;
  }

  // C escapes; a doubled quote stands for one quote, as the resource compiler reads it.
  Token LexString(Token& t) {
    t.kind = TokenKind::String;
    ++i_;
    for (;;) {
      if (AtLineEnd()) throw RcError(file_, t.line, "unterminated string");
      char c = s_[i_++];
      if (c == '"') {
        // For "a""b" the second quote is followed by a third, so one quote is added and reading
        // goes on, giving a"b.
        if (Peek() != '"') return t;
        ++i_;
        t.text += '"';
      } else if (c == '\\') {
        t.text += Escape();
      } else {
        t.text += c;
      }
    }
  }

  // Called with the backslash already consumed; returns the one character that the escape stands
  // for.
  char Escape() {
    if (AtLineEnd()) throw RcError(file_, line_, "unterminated string");
    char c = s_[i_++];
    switch (c) {
      case 'n': return '\n';
      case 't': return '\t';
      case 'r': return '\r';
      case 'a': return '\a';
      case 'b': return '\b';
      case 'f': return '\f';
      case 'v': return '\v';
      case '\\': return '\\';
      case '"': return '"';
      case '\'': return '\'';
      case 'x': {
        int v = 0, n = 0;
        // Takes two digits at most, so \x41B is 4 * 16 + 1 = 65, the letter A, followed by a plain
        // B.
        while (n < 2 && std::isxdigit(static_cast<unsigned char>(Peek()))) {
          char d = s_[i_++];
          v = v * 16 + (std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10);
          ++n;
        }
        if (n == 0) throw RcError(file_, line_, "malformed \\x escape");
        return static_cast<char>(v);
      }
      default:
        if (c >= '0' && c <= '7') {
          int v = c - '0', n = 1;
          // Takes up to three octal digits in all: \1012 is 64 + 0 + 1 = 65, the letter A,
          // followed by a plain 2.
          while (n < 3 && Peek() >= '0' && Peek() <= '7') {
            v = v * 8 + (s_[i_++] - '0');
            ++n;
          }
          return static_cast<char>(v);
        }
        throw RcError(file_, line_, std::string("unknown escape '\\") + c + "'");
    }
  }

  // A reference, not a copy: the text must outlive the scanner. Run and Include each hold it in a
  // local while ProcessFile works.
  const std::string& s_;
  std::string file_;
  size_t i_ = 0;
  int line_ = 1;
};

// Good for one Run, which moves the output list away at the end.
class Preprocessor {
 public:
  explicit Preprocessor(const FileReader& read) : read_(read) {}

  std::vector<Token> Run(const std::string& path) {
    std::string text;
    if (!read_(path, text)) throw RcError(path, 0, "cannot open file");
    ProcessFile(path, text, 0);
    out_.push_back(Token{TokenKind::End, "", 0, false, path, lastLine_});
    return std::move(out_);
  }

 private:
  void ProcessFile(const std::string& path, const std::string& text, int depth) {
    Scanner in(text, path);
    bool lineStart = true;
    for (;;) {
      in.SkipBlanks();
      if (in.AtEnd()) break;
      if (in.Peek() == '\n') {
        in.NewLine();
        lineStart = true;
        continue;
      }
      // A # counts as a directive only as the first thing on its line; anywhere else Lex rejects
      // it. Directive stops before the newline, which the next round consumes.
      if (lineStart && in.Peek() == '#') {
        in.Skip();
        Directive(in, path, depth);
        continue;
      }
      lineStart = false;
      Emit(in.Lex());
    }
    // Nested files set this too, but the outermost file finishes last, so the End token gets the
    // script's own last line.
    lastLine_ = in.line();
  }

  void Directive(Scanner& in, const std::string& path, int depth) {
    int line = in.line();
    std::vector<Token> tokens;
    for (;;) {
      in.SkipBlanks();
      if (in.AtLineEnd()) break;
      // These tokens bypass Emit, so macros are not expanded in directives: #undef sees the name
      // itself, and a #define body is stored as written.
      tokens.push_back(in.Lex());
    }
    if (tokens.empty()) return;
    const std::string& name = tokens[0].text;
    if (tokens[0].kind != TokenKind::Identifier) throw RcError(path, line, "malformed directive");
    if (name == "include") {
      if (tokens.size() != 2 || tokens[1].kind != TokenKind::String) {
        throw RcError(path, line, "#include expects a quoted file name");
      }
      const std::string& file = tokens[1].text;
      // A relative name is taken from the including file's folder: "ids.h" in "res/main.rc" is
      // read as "res/ids.h".
      Include(!file.empty() && file[0] == '/' ? file : DirectoryOf(path) + file, path, line, depth);
    } else if (name == "define") {
      Define(tokens, path, line);
    } else if (name == "undef") {
      if (tokens.size() != 2 || tokens[1].kind != TokenKind::Identifier) {
        throw RcError(path, line, "#undef expects a name");
      }
      macros_.erase(tokens[1].text);
    } else if (name == "pragma") {
      if (tokens.size() == 2 && tokens[1].text == "once") once_.insert(path);
    } else {
      throw RcError(path, line, "unsupported directive #" + name);
    }
  }

  void Include(const std::string& file, const std::string& path, int line, int depth) {
    // The script is at depth 0, so files can nest 16 levels below it. This also stops a file that
    // keeps including itself.
    if (depth >= kMaxIncludeDepth) throw RcError(path, line, "#include nested too deeply");
    if (once_.count(file)) return;
    std::string text;
    if (!read_(file, text)) throw RcError(path, line, "cannot open include file '" + file + "'");
    ProcessFile(file, text, depth + 1);
  }

  void Define(const std::vector<Token>& tokens, const std::string& path, int line) {
    if (tokens.size() < 2 || tokens[1].kind != TokenKind::Identifier) {
      throw RcError(path, line, "#define expects a name");
    }
    // May be empty, and the name then expands to nothing. Parameters are not recognised: after
    // #define F(x) x, the body of F is ( x ) x.
    std::vector<Token> body(tokens.begin() + 2, tokens.end());
    auto it = macros_.find(tokens[1].text);
    if (it != macros_.end() && !SameSpelling(it->second, body)) {
      throw RcError(path, line, "'" + tokens[1].text + "' redefined with another value");
    }
    macros_[tokens[1].text] = body;
  }

  static bool SameSpelling(const std::vector<Token>& a, const std::vector<Token>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
      // Number tokens carry no text, so their values decide: 0x10 and 16 count as the same.
      if (a[k].kind != b[k].kind || a[k].text != b[k].text || a[k].value != b[k].value) return false;
    }
    return true;
  }

  // A macro is not expanded inside its own expansion, as in C.
  void Emit(const Token& t) {
    if (t.kind == TokenKind::Identifier && !expanding_.count(t.text)) {
      auto it = macros_.find(t.text);
      if (it != macros_.end()) {
        expanding_.insert(t.text);
        for (Token body : it->second) {
          // Expanded tokens take the position of the macro's use, so a later error points there
          // and not at the #define.
          body.file = t.file;
          body.line = t.line;
          // Recursion expands macros within the body. With A defined as B and B as A, a use of A
          // goes to B, then back to A, which is already expanding and is output as it is.
          Emit(body);
        }
        expanding_.erase(t.text);
        return;
      }
    }
    out_.push_back(t);
  }

  const FileReader& read_;
  std::map<std::string, std::vector<Token>> macros_;
  std::set<std::string> once_;
  std::set<std::string> expanding_;
  std::vector<Token> out_;
  int lastLine_ = 1;
};

}  // namespace

std::vector<Token> TokenizeScript(const std::string& path, const FileReader& read) {
  // A new Preprocessor for each call, so no macros carry over from one script to the next.
  return Preprocessor(read).Run(path);
}

}  // namespace rc
