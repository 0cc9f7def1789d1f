// Reading a program image file (Intel HEX or Motorola S-records) into a
// machine's memory image. Bytes go straight into the image, bypassing any
// device window; the end record's address becomes the start address.
#pragma once

#include "frame/tavo.h"

enum class image_format { intel_hex, srec };

// Loads the file into machine.memory and sets machine.pc from the end
// record. Reports on standard error, naming the file (and the line where
// there is one): a wrong checksum or a missing end record is a warning and
// the load goes on; a file that cannot be opened, is not of the format at
// all or has no data record, or holds a malformed record, is an error and
// the result is false.
bool load_image(Tavo& machine, const char* file_name, image_format format);
