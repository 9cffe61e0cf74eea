// Load and unload of the library: ACE is initialised while the library is loaded. Each thread's
// buffer is made on its first call and freed when the thread ends (PerThreadBuffer.cpp).
#include <ace/Init_ACE.h>

namespace {

__attribute__((constructor)) void LibraryAttach() {
    ACE::init();
}

__attribute__((destructor)) void LibraryDetach() {
    ACE::fini();
}

} // namespace
