// The Motorola 6809 processor core. Every memory access goes through the
// frame's read_byte/write_byte: straight to the image on pages the machine
// mapped as RAM, through the virtual read/write on every other page, so
// boards can map devices; the software interrupts go through three hooks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cpu/alu.h"
#include "cpu/flags.h"
#include "frame/tavo.h"

// Immediate and Relative are one value: the operand routines cannot tell them apart.
enum AddressingMode : uint8_t {
    Immediate = 0,
    Relative = 0,
    Inherent = 1,
    Extended = 2,
    Direct = 3,
    Indexed = 4,
};

class mc6809 : public TavoMotorola {
public:
    // Condition-code bits of cc, most significant first.
    enum Flag : uint8_t {
        E = Flags::E,
        F = Flags::F,
        H = Flags::H,
        I = Flags::I,
        N = Flags::N,
        Z = Flags::Z,
        V = Flags::V,
        C = Flags::C,
    };

    AddressingMode addressing_mode = Immediate;
    // Set by the dispatch handlers as the constants they are for the
    // handler at hand (next to each other, so that they are stored at
    // once): code_in_ram while the instruction lies on RAM pages and
    // data_in_ram while every byte it reads or writes does too (neither
    // looked at while all_ram is); plain_postbyte where the handler has
    // already sent a reserved postbyte elsewhere, so that indexed_operand
    // has no report path. code_in_ram and data_in_ram are cleared when a
    // step or a chain of handlers ends, and by an opcode read off the RAM
    // pages, so that an access between instructions checks its page;
    // plain_postbyte when execute or run ends.
    bool plain_postbyte = false;
    bool code_in_ram = false;
    bool data_in_ram = false;
    // X, Y, U and S in the order of an indexed postbyte's bits 6-5, so
    // that the postbyte picks its register by position.
    union {
        uint16_t index_registers[4] = {};
        struct {
            uint16_t x, y, u, s;
        };
    };
    uint8_t dp = 0;
    // D and its bytes A (most significant) and B share one storage, laid
    // out by the host's byte order, so that A and B are plain fields.
    union {
        uint16_t d = 0;
        struct {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            uint8_t b, a;
#else
            uint8_t a, b;
#endif
        };
    };
    uint8_t cc = 0;
    // While the core runs (flags_apart), N, Z, V, C and H are kept in
    // flags, and cc holds E, F and I only. cc holds all eight again
    // whenever anything outside the core may look at it: when execute or a
    // run's chain ends, and around every hook, report and device access,
    // after which the core takes the five back from cc.
    Flags flags;
    bool flags_apart = false;

    // Instructions run since the machine was made, for a device that tells
    // a program waiting in a status loop from one at work. Counted when a
    // chain of handlers (or execute) ends; an instruction that may reach a
    // device stores its chain's budget at its start, so that inside a
    // device access the count is exact too, the instruction at hand
    // included. Nothing is counted per instruction.
    uint64_t instructions_before_chain = 0;
    int chain_budget = 0;     // the budget the chain at hand started with
    int budget_at_device = 1; // the budget of the last instruction that may reach a device
    uint64_t instructions_run() const {
        return instructions_before_chain + static_cast<uint64_t>(chain_budget - budget_at_device) +
               1;
    }
    void count_chain(int instructions) {
        instructions_before_chain += static_cast<uint64_t>(instructions);
        budget_at_device = chain_budget + 1;
    }

    mc6809();
    mc6809(const mc6809&) = delete;
    mc6809& operator=(const mc6809&) = delete;

    // The core's byte access: as the frame's read_byte and write_byte, on
    // the image seen as cells of a type of their own. A store to a cell is
    // then known not to change a register of the machine, so the compiler
    // keeps the registers in host registers across the core's stores.
    enum class Cell : uint8_t {};
    uint8_t read_byte(uint16_t address) {
        return (all_ram || data_in_ram || ram_page(address)) ? static_cast<uint8_t>(image[address])
                                                             : read_device(address);
    }
    uint8_t image_byte(uint16_t address) const {
        return static_cast<uint8_t>(image[address]);
    }
    void write_byte(uint16_t address, uint8_t byte) {
        if (all_ram || data_in_ram || ram_page(address))
            image[address] = static_cast<Cell>(byte);
        else
            write_device(address, byte);
    }
    // The virtual read and write, with cc whole while they run.
    uint8_t read_device(uint16_t address);
    void write_device(uint16_t address, uint8_t byte);

    // The frame's fetch and word access, final and inline: the core's
    // every access goes through read_byte and write_byte above, which
    // call the virtual read and write on device pages only.
    // The instruction's own bytes come straight from the image while
    // code_in_ram says they all lie on RAM pages.
    uint8_t fetch() final {
        uint8_t byte = (all_ram || code_in_ram) ? image_byte(pc) : read_byte(pc);
        pc = static_cast<uint16_t>(pc + 1);
        return byte;
    }
    uint16_t fetch_word() final {
        uint16_t word = (all_ram || code_in_ram) && pc != 0xFFFF ? image_word(pc) : read_word(pc);
        pc = static_cast<uint16_t>(pc + 2);
        return word;
    }
    // A word inside one RAM page is one host access; any other word (on a
    // device page, across pages, or wrapping at $FFFF) goes byte by byte,
    // high byte first.
    uint16_t read_word(uint16_t address) final {
        if (word_in_ram(address)) return image_word(address);
        uint8_t high = read_byte(address);
        uint8_t low = read_byte(static_cast<uint16_t>(address + 1));
        return static_cast<uint16_t>(high << 8 | low);
    }
    void write_word(uint16_t address, uint16_t word) final {
        if (word_in_ram(address)) {
            image[address] = static_cast<Cell>(word >> 8);
            image[address + 1] = static_cast<Cell>(word);
            return;
        }
        write_byte(address, static_cast<uint8_t>(word >> 8));
        write_byte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(word));
    }
    bool word_in_ram(uint16_t address) const {
        return (address & 0xFF) != 0xFF && (all_ram || data_in_ram || ram_page(address));
    }
    uint16_t image_word(uint16_t address) const {
        uint16_t word;
        std::memcpy(&word, image + address, sizeof word);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        word = __builtin_bswap16(word);
#endif
        return word;
    }

    // The run loop calls this execute directly, so it cannot be replaced.
    void execute() override final;
    void reset() override;
    void status() override {}
    // The frame's run loop with the decoder inline; a second loop, taken
    // only while a trace stream is set, writes the trace.
    void run() override;

    // trace.cpp: while stream is not null, run writes one line per executed
    // instruction to it: address, bytes, disassembly, registers after it.
    void trace_instructions(FILE* stream) {
        trace_stream = stream;
    }

    virtual void on_swi();
    virtual void on_swi2();
    virtual void on_swi3();
    virtual ~mc6809();

    // The condition-code byte and its bits, inside the core or outside it.
    uint8_t condition_codes() const {
        return flags_apart ? flags.byte(cc) : cc;
    }
    void set_condition_codes(uint8_t byte) {
        cc = byte;
        if (flags_apart) flags.take(byte);
    }
    bool flag(Flag bit) const {
        return condition_codes() & bit;
    }
    void set_flag(Flag bit, bool on) {
        uint8_t byte = condition_codes();
        set_condition_codes(on ? (byte | bit) : (byte & ~bit));
    }
    // cc whole (flags_apart false) and the five taken back from it.
    void settle_flags() {
        cc = flags.byte(cc);
        flags_apart = false;
    }
    void take_flags() {
        flags.take(cc);
        flags_apart = true;
    }
    // While one lives, cc is whole, for a hook, a report or a device; the
    // core takes the flags back after it. Outside the core it does nothing.
    class FlagsShown {
    public:
        explicit FlagsShown(mc6809& machine) : machine(machine), apart(machine.flags_apart) {
            if (apart) machine.settle_flags();
        }
        ~FlagsShown() {
            if (apart) machine.take_flags();
        }
        FlagsShown(const FlagsShown&) = delete;
        FlagsShown& operator=(const FlagsShown&) = delete;

    private:
        mc6809& machine;
        bool apart;
    };
    // While one lives, the core runs: the flags are apart (unless they
    // are already), and cc whole again after it.
    class FlagsApart {
    public:
        explicit FlagsApart(mc6809& machine) : machine(machine), apart(machine.flags_apart) {
            if (!apart) machine.take_flags();
        }
        ~FlagsApart() {
            if (!apart) machine.settle_flags();
        }
        FlagsApart(const FlagsApart&) = delete;
        FlagsApart& operator=(const FlagsApart&) = delete;

    private:
        mc6809& machine;
        bool apart;
    };
    // The frame's report, with cc whole while it runs.
    void report(const char* text) {
        FlagsShown shown(*this);
        invalid(text);
    }

    // Implementation members, grouped by the file that defines them. They
    // are public so that derived machines and tests can drive single steps.

    // addressing.cpp: operands and effective addresses of the current mode
    uint8_t read_operand();
    uint16_t read_word_operand();
    uint16_t effective_address();
    uint16_t indexed_address(uint8_t postbyte);
    void pre_decrement(uint8_t postbyte);
    [[gnu::noinline]] void post_increment(uint8_t postbyte);
    uint16_t& index_register(uint8_t postbyte);
    // The indexed steps at speed: the address with any pre-decrement done,
    // and the post-increment (1 or 2) still to do after the access.
    struct IndexedOperand {
        static constexpr uint8_t by_post_increment = 0xFF; // a form post_increment reports
        uint16_t address;
        uint8_t increment;
    };
    IndexedOperand indexed_operand(uint8_t postbyte);
    [[gnu::noinline, gnu::cold]] IndexedOperand reserved_indexed(uint8_t postbyte);
    void finish_indexed(uint8_t postbyte, IndexedOperand operand);

    // decoder.cpp: execute (above); control.cpp: the empty operation of undefined codes
    void nop();

    // control.cpp: SYNC and CWAI wait for an interrupt; nothing raises one
    // on these machines, so the wait is reported and ends the run.
    void sync();
    void cwai();
    void wait_for_interrupt();

    // arithmetic.cpp: additions, subtractions, compares, NEG/INC/DEC, DAA, MUL, SEX, ABX
    // N, Z, V and C of an addition, subtraction or shift; its result.
    template <class T> T arithmetic(alu::Sum<T> sum) {
        if constexpr (sizeof(T) == 1)
            flags.result8(sum.value);
        else
            flags.result16(sum.value);
        flags.overflow = sum.overflow;
        flags.carry = sum.carry;
        return sum.value;
    }
    uint8_t shifted_right(alu::Sum<uint8_t> shift) {
        flags.result8(shift.value);
        flags.carry = shift.carry;
        return shift.value;
    }
    void add(uint8_t& r);
    void add_with_carry(uint8_t& r);
    void subtract(uint8_t& r);
    void subtract_with_carry(uint8_t& r);
    void compare(const uint8_t& r);
    void negate(uint8_t& r);
    void increment(uint8_t& r);
    void decrement(uint8_t& r);
    void add_word(uint16_t& r);
    void subtract_word(uint16_t& r);
    void compare_word(const uint16_t& r);
    void adda();
    void addb();
    void adca();
    void adcb();
    void suba();
    void subb();
    void sbca();
    void sbcb();
    void cmpa();
    void cmpb();
    void nega();
    void negb();
    void neg();
    void inca();
    void incb();
    void inc();
    void deca();
    void decb();
    void dec();
    void addd();
    void subd();
    void cmpd();
    void cmpx();
    void cmpy();
    void cmpu();
    void cmps();
    void daa();
    void mul();
    void sex();
    void abx();

    // logic.cpp: AND, BIT, EOR, OR, COM, CLR, TST, shifts and rotates, ANDCC, ORCC
    void and_with(uint8_t& r);
    void bit_test(const uint8_t& r);
    void exclusive_or(uint8_t& r);
    void or_with(uint8_t& r);
    void complement(uint8_t& r);
    void clear(uint8_t& r);
    void test(uint8_t r);
    void shift_left(uint8_t& r);
    void shift_right_arithmetic(uint8_t& r);
    void shift_right_logical(uint8_t& r);
    void rotate_left(uint8_t& r);
    void rotate_right(uint8_t& r);
    void anda();
    void andb();
    void bita();
    void bitb();
    void eora();
    void eorb();
    void ora();
    void orb();
    void coma();
    void comb();
    void com();
    void neg_or_com(); // $02: COM when C is set, else NEG
    void clra();
    void clrb();
    void clr();
    void tsta();
    void tstb();
    void tst();
    void asla();
    void aslb();
    void asl();
    void asra();
    void asrb();
    void asr();
    void lsra();
    void lsrb();
    void lsr();
    void rola();
    void rolb();
    void rol();
    void rora();
    void rorb();
    void ror();
    void andcc();
    void orcc();

    // load_store.cpp: loads, stores and LEA
    void load(uint8_t& r);
    void load_word(uint16_t& r);
    void store(const uint8_t& r);
    void store_word(const uint16_t& r);
    void lda();
    void ldb();
    void ldd();
    void ldx();
    void ldy();
    void ldu();
    void lds();
    void sta();
    void stb();
    void std();
    void stx();
    void sty();
    void stu();
    void sts();
    void leax();
    void leay();
    void leas();
    void leau();

    // control.cpp: branches, calls, stacks, RTI and the default hooks (above)
    void short_branch(bool taken);
    void long_branch(bool taken);
    void push_registers(uint8_t mask, uint16_t& stack, uint16_t other);
    void pull_registers(uint8_t mask, uint16_t& stack, uint16_t& other);
    void bra();
    void brn();
    void bhi();
    void bls();
    void bcc();
    void bcs();
    void bne();
    void beq();
    void bvc();
    void bvs();
    void bpl();
    void bmi();
    void bge();
    void blt();
    void bgt();
    void ble();
    void lbra();
    void lbrn();
    void lbhi();
    void lbls();
    void lbcc();
    void lbcs();
    void lbne();
    void lbeq();
    void lbvc();
    void lbvs();
    void lbpl();
    void lbmi();
    void lbge();
    void lblt();
    void lbgt();
    void lble();
    void bsr();
    void lbsr();
    void jsr();
    void jmp();
    void rts();
    void pshs();
    void puls();
    void pshu();
    void pulu();
    void rti();

    // transfer.cpp: TFR and EXG
    uint16_t& word_register(uint8_t code);
    uint8_t& byte_register(uint8_t code);
    void tfr();
    void exg();

private:
    FILE* trace_stream = nullptr;
    void run_traced();

    // Read-modify-write of the memory byte at the effective address, for
    // the memory forms of the one-operand operations.
    template <void (mc6809::*operation)(uint8_t&)> void modify_memory() {
        uint16_t address = effective_address();
        uint8_t value = read_byte(address);
        (this->*operation)(value);
        write_byte(address, value);
    }

    // The image the core reaches, as cells; memory points at it too. It is
    // part of the machine, last, so that the core reaches it at a fixed
    // offset from the machine itself, with no pointer to load first.
    Cell image[0x10000] = {};
};
