// The daily log beside the library. Logging never fails a request and never reports.
#pragma once

namespace zv {

// A plain entry: the tag and the text as they are.
void LogPlain(const char* tag, const char* text);
// A masked and scrambled entry (request XML, response, text to be signed).
void LogScrambled(const char* tag, const char* text);
// The encrypted request as received: only its length and SM3 digest reach the log, since the
// ciphertext under the shared key would reveal what the masked entries hide.
void LogRequestReceived(const char* tag, const char* request);

}  // namespace zv
