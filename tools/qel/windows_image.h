/*
 * The resources of a 32-bit Windows program image (the installer module
 * for Windows), read and replaced in place. Only what qel a needs to give
 * an installer its own version information and manifest: a resource is
 * found by its numeric type and name, and its data replaced, where it is
 * when the new data fits its old room, else at the end of the resource
 * section, which grows: the base relocations, the only section that may
 * follow it, move up in the image and in the file (nothing refers to their
 * place but the headers). The image is read through pe_image.h; its
 * failures come as ImageError.
 */
#ifndef QEL_TOOLS_WINDOWS_IMAGE_H
#define QEL_TOOLS_WINDOWS_IMAGE_H

#include <cstdint>
#include <stdexcept>
#include <string>

#include "pack/archive_format.h"

namespace qel {

/* The image cannot be read or changed as asked; the text says why. */
struct ImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* True when the image has a resource of that type and numeric name; throws
   ImageError when the image cannot be read. */
bool HasResource(const Bytes &image, uint16_t type, uint16_t name);

/* The data of the first resource of that type and numeric name, in its first
   language; throws ImageError when there is none. */
Bytes ReadResource(const Bytes &image, uint16_t type, uint16_t name);

/* Gives that resource new data (see above); throws ImageError when the
   image is not one this can change (signed, no resource section, no room). */
void ReplaceResource(Bytes &image, uint16_t type, uint16_t name, const Bytes &data);

} // namespace qel

#endif
