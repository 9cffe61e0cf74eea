// The library's entry point: ACE is initialised while the library is loaded.
#include <ace/Init_ACE.h>

namespace {

__attribute__((constructor)) void LibraryAttach() {
    ACE::init();
}

__attribute__((destructor)) void LibraryDetach() {
    ACE::fini();
}

} // namespace
