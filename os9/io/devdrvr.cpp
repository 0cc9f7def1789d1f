// Base behaviour of a device driver: it opens nothing and refuses every
// operation on names.
#include "os9/io/devdrvr.h"

#include <cstring>

#include "os9/defs.h"

using namespace os9_names;

devdrvr::devdrvr(const char* name) : dev_name(new char[strlen(name) + 1]) {
    strcpy(dev_name, name);
}

devdrvr::~devdrvr() {
    delete[] dev_name;
}

fdes* devdrvr::open(const char*, int, int) {
    return nullptr;
}

int devdrvr::makdir(const char*, int) {
    return E_BMode;
}

int devdrvr::chgdir(const char*) {
    return E_BMode;
}

int devdrvr::spare(int) {
    return 0;
}

int devdrvr::delete_file(const char*) {
    return E_BMode;
}
