/* The packer's failures to write, and what cannot be written readably. */
#ifndef QEL_PACK_WRITE_ERROR_H
#define QEL_PACK_WRITE_ERROR_H

#include <stdexcept>

namespace qel {

/* Writing failed or the archive would not be readable; what() says why. */
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* The volume size cannot hold what must go into one volume. */
struct VolumeSizeError : WriteError {
    using WriteError::WriteError;
};

} // namespace qel

#endif
