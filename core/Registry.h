#pragma once
// Registry helpers: open or create a key, read and write one value of at most 4096 bytes, and
// ask whether a serial port exists. The store behind them is platform::Registry.
//
// Serial ports: the port map is the key HARDWARE\DEVICEMAP\SERIALCOMM of HKEY_LOCAL_MACHINE,
// as on Windows: one text value per port, its name the device node (for example
// "/dev/ttyUSB0"), its data the port name ("COM1"). Whoever sets up the machine writes that
// map; without the key every serial port counts as missing.
#include <cstdint>

#include "core/StringClass.h"

enum class RegistryRoot { CurrentUser, LocalMachine };

inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;

// The largest value any helper reads or writes.
inline constexpr int kRegistryMaxValue = 4096;

// Key path of the serial port map under HKEY_LOCAL_MACHINE.
inline constexpr const char* kSerialPortMapKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

// An open key. It holds no resources: closing only marks it closed.
struct RegistryKey {
    RegistryRoot root = RegistryRoot::CurrentUser;
    String_class path;
    int writable = 0;
    int open = 0;

    explicit operator bool() const { return open != 0; }
    void Close() { open = 0; }
};

// With `create` the key and its missing parents are created (for reading and writing);
// otherwise an existing key is opened, for writing when `write` is set. A closed key (false)
// when that fails.
RegistryKey RegistryKeyOpen(RegistryRoot root, const String_class& keyPath, int create, int write);

// Binary form (buffer and size given): the first `size` bytes of the value go into `buffer`; a
// shorter value leaves the rest of the buffer zero, a longer one fails and leaves the buffer all
// zero. 1 only when the value is binary. Text form (no buffer or no size): `text` takes the
// value; 1 only when the value is a text. A size above 4096 gives 0 without looking.
int RegistryValueRead(RegistryRoot root, const String_class& keyPath, const String_class& valueName,
                      String_class& text, void* buffer, int size);

// Binary form (buffer and size given): stores `size` bytes of `buffer` as a binary value; text
// form: stores `text`. The key path is created when missing. 1 when written; a size above 4096
// gives 0 without touching the store.
int RegistryValueWrite(RegistryRoot root, const String_class& keyPath, const String_class& valueName,
                       const String_class& text, const void* buffer, int size);

// 1 when the port map does not list "COM" + port, else 0.
int RegistryComPortFehlt(uint16_t port);
// Makes no check: 1 for every port.
int RegistryComPortPresent(uint16_t port);
