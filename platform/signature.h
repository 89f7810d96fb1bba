// Code-signature check of a downloaded installer. This host has no system trust
// service for signed executables, so an external verifier decides: the file counts
// as signed only when that verifier ends with status 0 within the time allowed.
#pragma once

#include <string>

namespace platform {

// The certificate authorities a genuine installer's signer must chain to.
extern const char* const system_trust_store;

// The verifier program, run by its absolute path (never looked up on PATH).
extern std::string signature_tool;

// True when `path` carries a valid code signature whose signer chains to one of the
// certificates in `ca_file`. The verifier runs without a shell, with its standard
// streams on /dev/null and no other descriptors of ours; after `timeout_ms` it is
// killed and the file counts as unsigned. Any failure to run it also counts as
// unsigned.
bool signature_valid(const std::string& path, const std::string& ca_file = system_trust_store,
                     int timeout_ms = 30000);

}  // namespace platform
