// The handler guard: an exception escaping an event handler is reported on stderr and
// the event ends there.
#include <exception>
#include <iostream>

#include "app/mywin.h"

void run_guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        std::cerr << "quorvix: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "quorvix: unknown error" << std::endl;
    }
}
