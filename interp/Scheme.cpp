#include "interp/Scheme.h"
#include "interp/StackRoom.h"

#include <cstdlib>
#include <iostream>
#include <memory>

const SchemeCell schemeFalse (SchemeKind::Symbol, "#f");
const SchemeCell schemeNil (SchemeKind::Symbol, "nil");
const SchemeCell schemeTrue (SchemeKind::Symbol, "#t");

namespace
{
    SchemeStopHandler stopHandler = nullptr;

    /** Environments of lambda applications that a lambda may still point to. They live
        until the process ends; the list frees them then. */
    std::vector<std::unique_ptr<SchemeEnvironment>>& capturedEnvironments()
    {
        static std::vector<std::unique_ptr<SchemeEnvironment>> environments;
        return environments;
    }

    /** Marks an environment and its outer chain as pointed to by a lambda. */
    void markCaptured (SchemeEnvironment* environment) noexcept
    {
        for (; environment != nullptr && ! environment->captured; environment = environment->outer)
            environment->captured = true;
    }

    /** The environment of one lambda application. When the application ends it is
        released, unless a lambda made inside it may still point to it; then it is kept
        for the rest of the run. */
    class ApplicationEnvironment final
    {
    public:
        ApplicationEnvironment (const std::vector<SchemeCell>& parameters,
                                const std::vector<SchemeCell>& arguments,
                                SchemeEnvironment* outer)
            : environment (std::make_unique<SchemeEnvironment> (parameters, arguments, outer))
        {
        }

        ~ApplicationEnvironment()
        {
            if (environment->captured)
                capturedEnvironments().push_back (std::move (environment));
        }

        ApplicationEnvironment (const ApplicationEnvironment&) = delete;
        ApplicationEnvironment& operator= (const ApplicationEnvironment&) = delete;

        SchemeEnvironment* get() const noexcept   { return environment.get(); }

    private:
        std::unique_ptr<SchemeEnvironment> environment;
    };

    /** The element at an index of a form, or nil itself where the form is too short. */
    const SchemeCell& elementOrNil (const SchemeCell& form, std::size_t index) noexcept
    {
        return index < form.list.size() ? form.list[index] : schemeNil;
    }

    bool isFalse (const SchemeCell& value)
    {
        return value.text == schemeFalse.text;
    }

    SchemeCell evaluate (const SchemeCell& x, SchemeEnvironment* environment);

    /** Moves the environment pointer out to the innermost environment that binds the name
        and gives that binding's cell; null (and a null environment) when none does. */
    SchemeCell* findBinding (SchemeEnvironment*& environment, const std::string& name)
    {
        for (; environment != nullptr; environment = environment->outer)
        {
            const auto found = environment->bindings.find (name);

            if (found != environment->bindings.end())
                return &found->second;
        }

        return nullptr;
    }

    [[noreturn]] void stopUnbound (const std::string& name)
    {
        schemeStop ("unbound symbol '" + name + "'");
    }

    /** The cell bound to a name, found in one search; the unbound-symbol stop when none. */
    SchemeCell& boundCell (SchemeEnvironment* environment, const std::string& name)
    {
        if (auto* cell = findBinding (environment, name))
            return *cell;

        stopUnbound (name);
    }

    bool isSpecialForm (const SchemeCell& head)
    {
        if (head.kind != SchemeKind::Symbol)
            return false;

        for (const char* name : { "quote", "if", "set!", "define", "lambda", "begin" })
            if (head.text == name)
                return true;

        return false;
    }

    // The special forms and applications are kept out of line so that each level of a
    // deep recursion only takes the stack of the path it runs.

    [[gnu::noinline]] SchemeCell evaluateSpecialForm (const SchemeCell& x, SchemeEnvironment* environment)
    {
        const auto& name = x.list.front().text;

        if (name == "quote")
            return elementOrNil (x, 1);

        if (name == "if")
        {
            const bool condition = ! isFalse (evaluate (elementOrNil (x, 1), environment));
            return evaluate (elementOrNil (x, condition ? 2 : 3), environment);
        }

        if (name == "set!")
        {
            auto value = evaluate (elementOrNil (x, 2), environment);
            boundCell (environment, elementOrNil (x, 1).text) = value;
            return value;
        }

        if (name == "define")
        {
            auto value = evaluate (elementOrNil (x, 2), environment);
            (*environment)[elementOrNil (x, 1).text] = value;
            return value;
        }

        if (name == "lambda")
        {
            markCaptured (environment);
            SchemeCell lambda (x);
            lambda.kind = SchemeKind::Lambda;
            lambda.env = environment;
            return lambda;
        }

        // begin: the last element is the value; for (begin) alone that is the word itself.
        for (std::size_t i = 1; i + 1 < x.list.size(); ++i)
            evaluate (x.list[i], environment);

        return evaluate (x.list.back(), environment);
    }

    [[gnu::noinline]] SchemeCell evaluateApplication (const SchemeCell& x, SchemeEnvironment* environment)
    {
        const auto function = evaluate (x.list.front(), environment);

        std::vector<SchemeCell> arguments;
        arguments.reserve (x.list.size() - 1);

        for (std::size_t i = 1; i < x.list.size(); ++i)
            arguments.push_back (evaluate (x.list[i], environment));

        if (function.kind == SchemeKind::Lambda)
        {
            static const std::vector<SchemeCell> noParameters;
            const auto& parameters = function.list.size() > 1 ? function.list[1].list : noParameters;

            const ApplicationEnvironment application (parameters, arguments, function.env);
            return evaluate (elementOrNil (function, 2), application.get());
        }

        if (function.kind == SchemeKind::Proc && function.proc != nullptr)
            return function.proc (arguments);

        schemeStop ("not a function");
    }

    SchemeCell evaluateHere (const SchemeCell& x, SchemeEnvironment* environment)
    {
        if (x.kind == SchemeKind::Symbol)
            return boundCell (environment, x.text);

        if (x.kind == SchemeKind::Number)
            return x;

        if (x.list.empty())
            return schemeNil;

        if (isSpecialForm (x.list.front()))
            return evaluateSpecialForm (x, environment);

        return evaluateApplication (x, environment);
    }

    SchemeCell evaluate (const SchemeCell& x, SchemeEnvironment* environment)
    {
        return withStackRoom ([&] { return evaluateHere (x, environment); },
                              [] () -> SchemeCell { schemeStop ("nesting too deep"); });
    }
}

//==============================================================================
SchemeEnvironment::SchemeEnvironment (const std::vector<SchemeCell>& parameters,
                                      const std::vector<SchemeCell>& arguments,
                                      SchemeEnvironment* outerEnvironment)
    : outer (outerEnvironment)
{
    for (std::size_t i = 0; i < parameters.size(); ++i)
        bindings[parameters[i].text] = i < arguments.size() ? arguments[i] : schemeNil;
}

SchemeEnvironment* SchemeEnvironment::find (const std::string& name)
{
    auto* environment = this;

    if (findBinding (environment, name) == nullptr)
        stopUnbound (name);

    return environment;
}

SchemeCell schemeEval (SchemeCell expression, SchemeEnvironment* environment)
{
    if (environment == nullptr)
    {
        // Kept for the rest of the run like a captured environment: what the expression
        // makes may point to it.
        capturedEnvironments().push_back (std::make_unique<SchemeEnvironment>());
        environment = capturedEnvironments().back().get();
        environment->captured = true;
    }

    return evaluate (expression, environment);
}

SchemeStopHandler schemeSetStopHandler (SchemeStopHandler handler) noexcept
{
    const auto previous = stopHandler;
    stopHandler = handler;
    return previous;
}

void schemeStop (const std::string& line)
{
    if (stopHandler != nullptr)
        stopHandler (line);

    std::cout << line << '\n' << std::flush;
    std::exit (1);
}
