// The error envelope: the answer of requests that cannot be decoded, parsed or dispatched.
#pragma once
namespace zv {

constexpr int kEmptyRequest = -2;     // nothing to decode, or the decryption failed
constexpr int kMalformedRequest = -3; // not parsable or not dispatchable
extern const char kEmptyRequestMsg[];
extern const char kMalformedRequestMsg[];
extern const char kInternalFailureMsg[];

// The declaration line every response starts with.
extern const char kXmlDeclaration[];

// The envelope in one NUL-terminated block of the C heap, which the caller frees; null when it
// cannot be had.
char* ErrorResponseOnHeap(int code, const char* message);

}  // namespace zv
