// Device drivers: entries of the device table. A driver opens paths and
// carries out the operations that work on names.
#pragma once

class fdes;

class devdrvr {
public:
    char* dev_name;
    int error = 0;

    explicit devdrvr(const char* name);
    devdrvr(const devdrvr&) = delete;
    devdrvr& operator=(const devdrvr&) = delete;

    // Slot order as the runner's services know it.
    virtual fdes* open(const char* name, int mode, int create);
    virtual int makdir(const char* name, int attributes);
    virtual int chgdir(const char* path);
    virtual int spare(int argument);
    // "delete" is a C++ keyword.
    virtual int delete_file(const char* name);
    virtual ~devdrvr();
};
