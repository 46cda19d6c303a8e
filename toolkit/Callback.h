#ifndef TOOLKIT_CALLBACK_H
#define TOOLKIT_CALLBACK_H

#include <memory>

// Calls one free function with one argument fixed when the callback was made.
class BaseFunctor {
public:
    BaseFunctor() {}
    virtual void Run() {}
    virtual ~BaseFunctor() {}
};

template <typename F, typename A>
class FunctorArg : public BaseFunctor {
public:
    FunctorArg(F function, A argument) : function(function), argument(argument) {}
    // The argument is converted to the function's parameter type afresh for
    // each call, so a function that changes its parameter leaves it alone.
    void Run() override { function(argument); }
    ~FunctorArg() override {}

private:
    F function;
    A argument;
};

// Copies share one functor; the last copy deletes it.
class Callback {
public:
    template <typename F, typename A>
    Callback(F function, A argument) : functor(new FunctorArg<F, A>(function, argument)) {}
    Callback(const Callback& other) : functor(other.functor) {}
    Callback& operator=(const Callback& other) {
        functor = other.functor;
        return *this;
    }
    ~Callback() {}

    void Run() { functor->Run(); }

private:
    std::shared_ptr<BaseFunctor> functor;
};

#endif
