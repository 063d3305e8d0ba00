/* The two exports of QEVOR_ZOVOC: one encrypted request in, one GBK XML response out. */
#ifndef ZV_API_H
#define ZV_API_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define ZV_CALL __stdcall
#else
#define ZV_CALL
#endif

#if defined(ZV_BUILDING_LIBRARY) && !defined(_WIN32)
#define ZV_EXPORT __attribute__((visibility("default")))
#else
#define ZV_EXPORT
#endif

/* Serves one request (base64 of the AES-128 ciphertext of a GBK XML document) and stores
   the address of the response text in *out. Release it with ZV_FreeMemory. */
ZV_EXPORT void ZV_CALL ZV_OperateDisk(const char *request, char **out);

/* Frees the response that *response addresses and sets *response to null. */
ZV_EXPORT void ZV_CALL ZV_FreeMemory(char **response);

#ifdef __cplusplus
}
#endif

#endif /* ZV_API_H */
