/*
 * Compiles expression text into a tree in one pass, without evaluating it. Lexer cuts tokens on
 * demand and Parser holds just one, tok_, as lookahead; a precedence function starts with tok_ on
 * its first token and leaves it on the first one it did not use. Binding tightens from Or through
 * And, Not, Relation, Sum, Product, Unary and Postfix to Primary, which starts again at Or inside
 * parentheses. Nodes are built bottom-up, so a height is known once the kids are. The first error
 * throws and ends the whole parse.
 */
#include "data/expr/parser.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/cp437.h"
#include "base/error.h"
#include "data/expr/builtins.h"
#include "data/expr/registry.h"

namespace vx::expr {
namespace {

enum class Tok {
  end,
  ident,
  number,
  string,
  lparen,
  rparen,
  lbracket,
  rbracket,
  comma,
  arrow,
  plus,
  minus,
  star,
  slash,
  eq,
  eqeq,
  ne,
  lt,
  gt,
  le,
  ge,
  dollar,
  op_not,
  op_and,
  op_or,
  lit_true,
  lit_false,
};

// Only the fields that belong to kind are filled. text is an owned copy, so the parser can move it
// into a node.
struct Token {
  Tok kind = Tok::end;
  size_t pos = 0;    // 0-based offset in the text
  std::string text;  // ident (normalised), string contents
  Money number;
  int decimals = 0;
};

// Plain ASCII ranges, independent of the locale: an umlaut outside a string literal ends up in
// Symbol as an unexpected character.
bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

// Splits the text into tokens on demand. A '[' is a subscript after a
// name, ')' or ']', else the start of a [text] literal.
class Lexer {
 public:
  // Keeps a view, so the text must outlive the lexer.
  explicit Lexer(std::string_view text) : s_(text) {}

  // Each return goes through Remember, because the meaning of a following '[' depends on this
  // token's kind. At the end of the text, further calls keep giving Tok::end.
  Token Next() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
      ++i_;
    Token t;
    t.pos = i_;
    if (i_ >= s_.size()) return Remember(t);
    char c = s_[i_];
    if (IsIdentStart(c)) return Remember(Identifier(t));
    // A '.' starts a number only directly before a digit: ".5" is a number, ".T." goes on to
    // DotWord.
    if (IsDigit(c) || (c == '.' && i_ + 1 < s_.size() && IsDigit(s_[i_ + 1])))
      return Remember(NumberToken(t));
    if (c == '.') return Remember(DotWord(t));
    if (c == '"' || c == '\'' || (c == '[' && !SubscriptMayFollow()))
      return Remember(StringToken(t, c == '[' ? ']' : c));
    return Remember(Symbol(t));
  }

  // Being noreturn, it can end a branch that owes a value, as in Primary. pos counts from 0, the
  // message from 1.
  [[noreturn]] void Fail(size_t pos, const std::string& what) const {
    throw FatalError(ErrorKind::syntax,
                     "Syntaxfehler an Stelle " + std::to_string(pos + 1) + ": " + what,
                     std::string(s_));
  }

 private:
  Token Remember(Token t) {
    last_ = t.kind;
    return t;
  }

  // last_ starts as Tok::end, so a leading '[' opens a literal: in "[ab] $ x[1]" the first bracket
  // gives the string ab, the second a subscript. Blanks make no difference, "x [1]" is a subscript
  // too.
  bool SubscriptMayFollow() const {
    return last_ == Tok::ident || last_ == Tok::rparen || last_ == Tok::rbracket;
  }

  Token Identifier(Token t) {
    size_t b = i_;
    while (i_ < s_.size() && IsIdentChar(s_[i_])) ++i_;
    t.kind = Tok::ident;
    // Normalised here, so the parser can compare with "IIF" or "M" whatever the case in the text.
    t.text = Registry::Normalize(s_.substr(b, i_ - b));
    return t;
  }

  Token NumberToken(Token t) {
    size_t b = i_;
    while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    size_t point = i_;
    // The point is taken only with a digit behind it, so "1.AND.x" gives the number 1 and leaves
    // ".AND." whole.
    if (i_ + 1 < s_.size() && s_[i_] == '.' && IsDigit(s_[i_ + 1])) {
      ++i_;
      while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    }
    std::optional<Money> m = Money::Parse(s_.substr(b, i_ - b));
    if (!m) Fail(b, Dos("Zahl zu groß"));
    t.kind = Tok::number;
    t.number = *m;
    // Without a fraction point equals i_ and the result is 0. For "12.50" at the start of the text
    // point is 2 and i_ is 5, giving 2; longer fractions are capped at Money::kScale.
    t.decimals = point < i_ ? static_cast<int>(std::min<size_t>(i_ - point - 1, Money::kScale)) : 0;
    return t;
  }

  // .T. .F. .Y. .N. .AND. .OR. .NOT.
  Token DotWord(Token t) {
    size_t b = ++i_;
    while (i_ < s_.size() && IsIdentStart(s_[i_])) ++i_;
    if (i_ >= s_.size() || s_[i_] != '.') Fail(t.pos, "'.' ohne Bedeutung");
    std::string w = Registry::Normalize(s_.substr(b, i_ - b));
    ++i_;
    if (w == "T" || w == "Y")
      t.kind = Tok::lit_true;
    else if (w == "F" || w == "N")
      t.kind = Tok::lit_false;
    else if (w == "AND")
      t.kind = Tok::op_and;
    else if (w == "OR")
      t.kind = Tok::op_or;
    else if (w == "NOT")
      t.kind = Tok::op_not;
    else
      Fail(t.pos, "unbekannter Operator ." + w + ".");
    return t;
  }

  // There is no escape character: the first closing character ends the literal. A text holding one
  // kind of quote must be enclosed in another, as in "it's".
  Token StringToken(Token t, char close) {
    size_t b = ++i_;
    size_t e = s_.find(close, b);
    if (e == std::string_view::npos) Fail(t.pos, "Text ohne Ende");
    t.kind = Tok::string;
    t.text = std::string(s_.substr(b, e - b));
    i_ = e + 1;
    return t;
  }

  bool Take(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }

  // The longer operator wins, so "a->b" is never a minus and a greater. Its characters must touch:
  // "< >" gives two tokens.
  Token Symbol(Token t) {
    char c = s_[i_++];
    switch (c) {
      case '(':
        t.kind = Tok::lparen;
        break;
      case ')':
        t.kind = Tok::rparen;
        break;
      case '[':
        t.kind = Tok::lbracket;
        break;
      case ']':
        t.kind = Tok::rbracket;
        break;
      case ',':
        t.kind = Tok::comma;
        break;
      case '+':
        t.kind = Tok::plus;
        break;
      case '*':
        t.kind = Tok::star;
        break;
      case '/':
        t.kind = Tok::slash;
        break;
      case '$':
        t.kind = Tok::dollar;
        break;
      case '#':
        t.kind = Tok::ne;
        break;
      case '-':
        t.kind = Take('>') ? Tok::arrow : Tok::minus;
        break;
      case '=':
        t.kind = Take('=') ? Tok::eqeq : Tok::eq;
        break;
      case '!':
        t.kind = Take('=') ? Tok::ne : Tok::op_not;
        break;
      case '<':
        t.kind = Take('=') ? Tok::le : (Take('>') ? Tok::ne : Tok::lt);
        break;
      case '>':
        t.kind = Take('=') ? Tok::ge : Tok::gt;
        break;
      default:
        Fail(t.pos, std::string("unerwartetes Zeichen '") + c + "'");
    }
    return t;
  }

  std::string_view s_;
  size_t i_ = 0;
  Tok last_ = Tok::end;
};

// op and height keep their defaults, which already describe a leaf literal.
NodePtr Literal(Value v) {
  auto n = std::make_unique<Node>();
  n->value = std::move(v);
  return n;
}

// Recursive descent, one function per precedence level.
class Parser {
 public:
  Parser(std::string_view text, Mode mode) : lex_(text), mode_(mode) { Advance(); }

  NodePtr ParseAll() {
    if (tok_.kind == Tok::end) lex_.Fail(0, "leerer Ausdruck");
    NodePtr n = Or();
    // Without this check "1 2" would be accepted as 1 and the rest silently dropped.
    if (tok_.kind != Tok::end) lex_.Fail(tok_.pos, "Operator erwartet");
    return n;
  }

 private:
  void Advance() { tok_ = lex_.Next(); }

  // Sets the height of a node whose kids are complete.
  NodePtr Grown(std::unique_ptr<Node> n) {
    // "1+1+1" gives heights 2 and then 3, so a chain of 1000 plain operands passes and 1001 fail.
    // Depth does not see such chains, as loops build them, yet destroying the tree recurses
    // through its height.
    for (const NodePtr& k : n->kids) n->height = std::max(n->height, k->height + 1);
    if (n->height > kMaxHeight) lex_.Fail(tok_.pos, "Ausdruck zu lang");
    return n;
  }

  // A null b means a unary operator, which gets a single kid.
  NodePtr Make(Op op, NodePtr a, NodePtr b = nullptr) {
    auto n = std::make_unique<Node>();
    n->op = op;
    n->kids.push_back(std::move(a));
    if (b) n->kids.push_back(std::move(b));
    return Grown(std::move(n));
  }

  bool Accept(Tok k) {
    if (tok_.kind != k) return false;
    Advance();
    return true;
  }

  void Expect(Tok k, const char* what) {
    if (!Accept(k)) lex_.Fail(tok_.pos, std::string(what) + " erwartet");
  }

  // Guards the recursion so that deeply nested text gives a syntax error.
  struct Depth {
    // Or, Not and Unary each take a level, and every recursion in the grammar passes through one
    // of them. A pair of parentheses therefore costs three: 65 pairs around "1" reach 198, a 66th
    // would reach 201 and fail. When this throws, the destructor does not run and depth_ stays
    // raised, but the parse is over then.
    explicit Depth(Parser& p) : p(p) {
      if (++p.depth_ > kMaxDepth) p.lex_.Fail(p.tok_.pos, "Ausdruck zu tief verschachtelt");
    }
    ~Depth() { --p.depth_; }
    Parser& p;
  };

  // The loop makes the operator left-associative, as in the other binary levels. The two operands
  // of Make may be evaluated in either order, since And() never touches n.
  NodePtr Or() {
    Depth d(*this);
    NodePtr n = And();
    while (Accept(Tok::op_or)) n = Make(Op::logical_or, std::move(n), And());
    return n;
  }

  NodePtr And() {
    NodePtr n = Not();
    while (Accept(Tok::op_and)) n = Make(Op::logical_and, std::move(n), Not());
    return n;
  }

  // Binds looser than the relations: ".NOT. a = b" negates the comparison. "a = .NOT. b" is an
  // error, because Sum cannot start with this operator outside parentheses.
  NodePtr Not() {
    Depth d(*this);
    if (Accept(Tok::op_not)) return Make(Op::logical_not, Not());
    return Relation();
  }

  static std::optional<Op> RelationOp(Tok k) {
    switch (k) {
      case Tok::eq:
        return Op::equal;
      case Tok::eqeq:
        return Op::exact_equal;
      case Tok::ne:
        return Op::not_equal;
      case Tok::lt:
        return Op::less;
      case Tok::gt:
        return Op::greater;
      case Tok::le:
        return Op::less_equal;
      case Tok::ge:
        return Op::greater_equal;
      case Tok::dollar:
        return Op::contains;
      default:
        return std::nullopt;
    }
  }

  // Relations chain from the left, so "a < b < c" compares the result of "a < b" with c.
  NodePtr Relation() {
    NodePtr n = Sum();
    while (std::optional<Op> op = RelationOp(tok_.kind)) {
      Advance();
      n = Make(*op, std::move(n), Sum());
    }
    return n;
  }

  // "10-3-2" becomes (10-3)-2, which is 5; recursing on the right side instead would give 9.
  NodePtr Sum() {
    NodePtr n = Product();
    for (;;) {
      if (Accept(Tok::plus))
        n = Make(Op::add, std::move(n), Product());
      else if (Accept(Tok::minus))
        n = Make(Op::subtract, std::move(n), Product());
      else
        return n;
    }
  }

  NodePtr Product() {
    NodePtr n = Unary();
    for (;;) {
      if (Accept(Tok::star))
        n = Make(Op::multiply, std::move(n), Unary());
      else if (Accept(Tok::slash))
        n = Make(Op::divide, std::move(n), Unary());
      else
        return n;
    }
  }

  // Binds tighter than '*' but looser than a subscript: "-a*b" is (-a)*b and "-a[1]" negates the
  // element.
  NodePtr Unary() {
    Depth d(*this);
    if (Accept(Tok::minus)) return Make(Op::negate, Unary());
    // A leading plus leaves a real addition to 0 in the tree, so the operand is still evaluated as
    // a term of a sum.
    if (Accept(Tok::plus)) return Make(Op::add, Literal(Value::Int(0)), Unary());
    return Postfix();
  }

  // Each bracket wraps what came before, so "x[1][2]" subscripts the result of "x[1]". One bracket
  // holds one index; "x[1,2]" fails at the comma.
  NodePtr Postfix() {
    NodePtr n = Primary();
    while (Accept(Tok::lbracket)) {
      n = Make(Op::subscript, std::move(n), Or());
      Expect(Tok::rbracket, "']'");
    }
    return n;
  }

  NodePtr Primary() {
    // A copy, because Advance overwrites tok_ before the token's contents are used.
    Token t = tok_;
    switch (t.kind) {
      case Tok::number:
        Advance();
        return Literal(Value::Number(t.number, t.decimals));
      case Tok::string:
        Advance();
        return Literal(Value::Char(std::move(t.text)));
      case Tok::lit_true:
        Advance();
        return Literal(Value::Logical(true));
      case Tok::lit_false:
        Advance();
        return Literal(Value::Logical(false));
      case Tok::lparen: {
        Advance();
        // Parentheses leave no node of their own; they only shape the tree.
        NodePtr n = Or();
        Expect(Tok::rparen, "')'");
        return n;
      }
      case Tok::ident:
        Advance();
        return NameOrCall(std::move(t));
      case Tok::end:
        lex_.Fail(t.pos, Dos("Ausdruck unvollständig"));
      default:
        lex_.Fail(t.pos, "Wert erwartet");
    }
  }

  // tok_ is already the token after the name. Without '(' or an arrow the node stays open as
  // Op::name, to be resolved at evaluation.
  NodePtr NameOrCall(Token t) {
    if (Accept(Tok::lparen)) return Call(std::move(t));
    auto n = std::make_unique<Node>();
    if (!Accept(Tok::arrow)) {
      n->op = Op::name;
      n->name = std::move(t.text);
      return n;
    }
    // Only a name may follow the arrow. No call is looked for behind it, so "a->f(1)" fails at the
    // '('.
    if (tok_.kind != Tok::ident) lex_.Fail(tok_.pos, "Feldname erwartet");
    n->name = std::move(tok_.text);
    Advance();
    const std::string& a = t.text;
    if (a == "M" || a == "MEMVAR")
      n->op = Op::variable;
    else if (a == "FIELD" || a == "_FIELD")
      n->op = Op::field;
    else
      n->op = Op::alias, n->alias = a;
    return n;
  }

  // Expects '(' to be consumed already. "f()" has no arguments, while an empty place counts as a
  // default Value: "f(,2)" and "f(1,)" both have two.
  std::vector<NodePtr> Arguments() {
    std::vector<NodePtr> args;
    if (Accept(Tok::rparen)) return args;
    for (;;) {
      bool empty = tok_.kind == Tok::comma || tok_.kind == Tok::rparen;
      args.push_back(empty ? Literal(Value()) : Or());
      if (Accept(Tok::rparen)) return args;
      Expect(Tok::comma, "',' oder ')'");
    }
  }

  NodePtr Call(Token t) {
    auto n = std::make_unique<Node>();
    n->name = std::move(t.text);
    // The arguments are parsed first, so an error inside one is reported before a wrong count for
    // the outer call.
    for (NodePtr& a : Arguments()) n->kids.push_back(std::move(a));
    for (const NodePtr& k : n->kids) n->height = std::max(n->height, k->height + 1);
    if (n->height > kMaxHeight) lex_.Fail(tok_.pos, "Ausdruck zu lang");
    // The order decides who owns a name: IIF and IF first, since they evaluate only one branch,
    // then built-ins, then procedures.
    if (n->name == "IIF" || n->name == "IF") {
      n->op = Op::iif;
      CheckArity(*n, 3, 3);
    } else if ((n->builtin = FindBuiltin(n->name))) {
      n->op = Op::builtin;
      CheckArity(*n, n->builtin->min_args, n->builtin->max_args);
    } else if (mode_ == Mode::pure) {
      throw FatalError(ErrorKind::undefined, "Prozeduraufruf hier nicht erlaubt", n->name);
    } else {
      // The name is not looked up here, so an unknown procedure passes the parser.
      n->op = Op::procedure;
    }
    return n;
  }

  // Empty places are kids too, so "IIF(a,,b)" satisfies the count of three.
  static void CheckArity(const Node& n, size_t min, size_t max) {
    if (n.kids.size() < min || n.kids.size() > max)
      throw FatalError(ErrorKind::argument, "Falsche Anzahl von Argumenten", n.name);
  }

  Lexer lex_;
  Mode mode_;
  Token tok_;
  int depth_ = 0;
};

}  // namespace

// The parser lives only for this call and the nodes own their strings, so the tree does not depend
// on text afterwards.
NodePtr Parse(std::string_view text, Mode mode) { return Parser(text, mode).ParseAll(); }

}  // namespace vx::expr
