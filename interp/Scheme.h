#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

/*  A small Scheme-like interpreter whose values are cells that carry text: reads an
    expression from text, evaluates it in an environment of named bindings (lexical
    scope) and prints a value back as text.

    The evaluator stops the process on an error it cannot go on from: it writes one line
    to standard output ("unbound symbol 'NAME'", "not a function", or "nesting too deep"
    when memory for the stack of nested evaluations has run out) and ends the process
    with exit code 1 through std::exit. Embedding code that must not end can install a
    stop handler (schemeSetStopHandler).

    Reading, printing, copying and destroying take no stack that grows with the depth of
    a value (copies and releases recurse through its first levels only). Evaluation
    nests as deep as a large stack of its own allows (StackRoom.h).
*/

enum class SchemeKind : std::int32_t
{
    Symbol = 0,
    Number = 1,
    List   = 2,
    Proc   = 3,
    Lambda = 4
};

class SchemeEnvironment;
struct SchemeCell;

/** A builtin: takes the evaluated argument cells and returns a new cell. */
using SchemeProc = SchemeCell (*) (const std::vector<SchemeCell>& arguments);

/** One value: a symbol (its name), a number (its decimal text), a list, a builtin or a
    lambda (its whole form and the environment it was made in). Cells are values: copying
    one copies its text and elements; only a lambda's environment is shared, not owned. */
struct SchemeCell final
{
    SchemeCell() = default;
    SchemeCell (SchemeKind cellKind, std::string cellText) : kind (cellKind), text (std::move (cellText)) {}
    explicit SchemeCell (SchemeKind cellKind) : kind (cellKind) {}
    explicit SchemeCell (SchemeProc function) : kind (SchemeKind::Proc), proc (function) {}

    SchemeCell (const SchemeCell& other);
    SchemeCell (SchemeCell&&) noexcept = default;
    SchemeCell& operator= (const SchemeCell& other);
    SchemeCell& operator= (SchemeCell&&) noexcept = default;
    ~SchemeCell();

    SchemeKind kind = SchemeKind::Symbol;
    std::string text;
    std::vector<SchemeCell> list;
    SchemeProc proc = nullptr;
    SchemeEnvironment* env = nullptr;
};

/** Named bindings and a link to the enclosing environment (not owned). */
class SchemeEnvironment final
{
public:
    /** An environment without bindings. */
    explicit SchemeEnvironment (SchemeEnvironment* outerEnvironment = nullptr) : outer (outerEnvironment) {}

    /** Binds each parameter's text to the argument at the same position (a repeated name
        keeps the later argument); a parameter without an argument is bound to nil, and
        arguments beyond the parameters are ignored. */
    SchemeEnvironment (const std::vector<SchemeCell>& parameters,
                       const std::vector<SchemeCell>& arguments,
                       SchemeEnvironment* outerEnvironment);

    SchemeEnvironment (const SchemeEnvironment&) = delete;
    SchemeEnvironment& operator= (const SchemeEnvironment&) = delete;

    /** The innermost environment, from this one outwards, that binds the name; stops
        the process with the unbound-symbol line when none does. */
    SchemeEnvironment* find (const std::string& name);

    /** The cell bound to the name in this environment, made empty when absent. */
    SchemeCell& operator[] (const std::string& name)    { return bindings[name]; }

    std::map<std::string, SchemeCell> bindings;
    SchemeEnvironment* outer = nullptr;

    /** Set once a lambda made here or in an inner environment may point to this one; an
        application's environment that nothing captured is released when it returns. */
    bool captured = false;
};

/** The three constant cells "#f", "nil" and "#t". */
extern const SchemeCell schemeFalse;
extern const SchemeCell schemeNil;
extern const SchemeCell schemeTrue;

/** Binds "nil", "#f", "#t" and the fourteen builtins in an environment. */
void schemeAddGlobals (SchemeEnvironment& environment);

/** The value of an expression in an environment (null: a new empty environment). */
SchemeCell schemeEval (SchemeCell expression, SchemeEnvironment* environment);

/** The first expression of a text (tokens after it are ignored). An empty text reads as
    a symbol with empty text; lists still open when the text ends are closed there. */
SchemeCell schemeRead (const std::string& text);

/** The printed text of a cell. */
std::string schemeToString (const SchemeCell& cell);

std::list<std::string> schemeTokenize (const std::string& text);
SchemeCell schemeReadFrom (std::list<std::string>& tokens);
SchemeCell schemeAtom (const std::string& token);
std::string schemeNumberToString (std::int32_t value);
bool schemeIsDigit (char c) noexcept;

/** A builtin's reading of a cell as a number: its text as strtol reads it in base 10,
    clamped to the 32-bit range. */
std::int32_t schemeNumberOf (const SchemeCell& cell);

SchemeCell schemeAdd (const std::vector<SchemeCell>&);
SchemeCell schemeSub (const std::vector<SchemeCell>&);
SchemeCell schemeMul (const std::vector<SchemeCell>&);
SchemeCell schemeDiv (const std::vector<SchemeCell>&);
SchemeCell schemeGreater (const std::vector<SchemeCell>&);
SchemeCell schemeLess (const std::vector<SchemeCell>&);
SchemeCell schemeLessEqual (const std::vector<SchemeCell>&);
SchemeCell schemeLength (const std::vector<SchemeCell>&);
SchemeCell schemeIsNull (const std::vector<SchemeCell>&);
SchemeCell schemeCar (const std::vector<SchemeCell>&);
SchemeCell schemeCdr (const std::vector<SchemeCell>&);
SchemeCell schemeAppend (const std::vector<SchemeCell>&);
SchemeCell schemeCons (const std::vector<SchemeCell>&);
SchemeCell schemeList (const std::vector<SchemeCell>&);

//==============================================================================
/** Called with the line of an error stop (without its line break). The default (null)
    writes the line to standard output and ends the process with exit code 1; a handler
    that returns gets the same default afterwards, so a stop never comes back. */
using SchemeStopHandler = void (*) (const std::string& line);

/** Installs a stop handler (null restores the default) and returns the previous one. */
SchemeStopHandler schemeSetStopHandler (SchemeStopHandler handler) noexcept;

/** An error stop: hands the line to the stop handler, then writes it and a line break to
    standard output and ends the process with exit code 1. */
[[noreturn]] void schemeStop (const std::string& line);
