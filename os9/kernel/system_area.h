// What one run of the runner keeps once for all its processes, as an OS-9
// Level One kernel keeps it once for the system: the module directory with
// the modules' bytes, and the option sections of the terminals. Every OS-9
// process is a host process, so it lives in one anonymous shared mapping
// made by the first process (before its first fork) and inherited by every
// fork; it goes with the last process of the run and leaves no file.
#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <sys/types.h>

class system_area {
public:
    // As many modules as the directory at $0300 has entries.
    static constexpr int module_slots = 64;
    // Room for the modules' bytes: four full address spaces.
    static constexpr uint32_t module_room = 256 * 1024;
    static constexpr int name_size = 32;
    // Processes that run one module as their program at the same time.
    static constexpr int runner_slots = 8;
    static constexpr int terminal_slots = 4;
    static constexpr int option_size = 32;

    struct module_entry {
        uint32_t serial; // 0: free slot
        uint32_t offset; // in the module room
        uint32_t size;
        uint16_t links;              // F$Load and F$Link links, kept until F$UnLink
        pid_t runners[runner_slots]; // processes running it as their program
        uint8_t name_length;
        char name[name_size]; // lower case, bit 7 cleared
    };
    // What a process learns of one module.
    struct module_info {
        uint32_t serial = 0;
        uint32_t size = 0;
        int links = 0;
    };
    static constexpr int path_slots = 16;
    struct path_entry {
        dev_t device;
        ino_t inode;
        uint32_t made; // the order paths were made in: the oldest goes first
        uint8_t options[option_size];
    };
    struct terminal_entry {
        dev_t device;
        bool used;
        bool page_set;
        uint8_t options[option_size];
    };

    // The run's area, made on first use. Without shared memory (the host
    // refuses a mapping) each process has one of its own.
    static system_area& run();

    // Every module gone (a test harness starting over). The terminals stay:
    // their paths keep pointing at their sections.
    void clear();
    // Changes with every change to the module directory.
    uint32_t generation() const { return changes.load(); }

    // Enters the module (its bytes and size) with one link more: a link of
    // the process when runner is nonzero, else a lasting one. A module of the
    // same name stays and gains the link unless the new one has a higher
    // revision, which replaces it. Returns its serial, or 0 when the area
    // is full (no slot or no room).
    uint32_t enter(const uint8_t* module, uint32_t size, pid_t runner);
    // The module of that name (lower case, no bit 7), or serial 0.
    module_info find(const char* name, int length);
    // One more lasting link; false when the module is gone.
    bool link(uint32_t serial);
    // One lasting link less; at no links and no runners it is gone.
    void unlink(uint32_t serial);
    // The process no longer runs it.
    void drop_runner(uint32_t serial, pid_t runner);
    // Runners that ended are no longer counted.
    void forget_ended_runners();
    // Copies the module's bytes (up to room); false when it is gone.
    bool copy(uint32_t serial, uint8_t* to, uint32_t room);
    // The module's bytes are these.
    bool matches(uint32_t serial, const uint8_t* bytes, uint32_t size);
    // The modules now, in directory order; returns the count.
    int list(module_info (&modules)[module_slots]);

    // The option section of a terminal, shared by every process of the run;
    // made from initial when the terminal is first seen. nullptr when the
    // table is full.
    terminal_entry* terminal(dev_t device, const uint8_t* initial);

    // The option section of a standard path on a host file or pipe, shared
    // by the processes that inherit the path: a new one (from initial) for
    // every path made, found again by the host file it is on. nullptr when
    // the table has no room.
    uint8_t* path_options(dev_t device, ino_t inode, const uint8_t* initial);

    // The process that last used a terminal: the keyboard's signals are its
    // (async-signal-safe to read).
    std::atomic<pid_t> terminal_user;
    // By OS-9 process id: its host process and that one's parent, so that a
    // signal handler can tell whether one process of the run descends from
    // another (async-signal-safe).
    void enter_process(int id, pid_t pid, pid_t parent);
    bool descends_from(pid_t pid, pid_t ancestor) const;

private:
    pthread_mutex_t lock;
    std::atomic<uint32_t> changes;
    uint32_t next_serial;
    module_entry modules[module_slots];
    terminal_entry terminals[terminal_slots];
    path_entry paths[path_slots];
    uint32_t paths_made;
    std::atomic<pid_t> family[256][2];
    uint8_t room[module_room];

    friend class area_lock;
    void initialise();
    int links_of(const module_entry& entry) const;
    void remove_if_unused(module_entry& entry);
    module_entry* entry_of(uint32_t serial);
    // The offset of a free stretch of size bytes in the room, or -1.
    int64_t free_stretch(uint32_t size) const;
};

// The name of the module at bytes (its header's name offset), lower case
// without bit 7, into name (name_size bytes); the length, 0 when the name
// does not lie within size bytes or is too long.
int module_name(const uint8_t* bytes, uint32_t size, char* name);
