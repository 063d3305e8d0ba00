// The device base library's exported functions, as the emulated device provides them.
// cdecl, C linkage. Texts are zero-terminated ASCII hex records; every function that writes a
// text writes at most 8191 characters and a zero into the caller's 8192-byte buffer.
// Results: 0 success, -1 the device refused (status through ZV_GetLastErr), other values are
// errors of the library itself: -4 a required argument is null, -5 an internal failure, -6 the
// change was made but the state file (ZVEMU_STATE) could not be written, -7 out of memory.
#pragma once

#if defined(_WIN32)
#define ZVEMU_API __declspec(dllexport)
#else
#define ZVEMU_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

ZVEMU_API int ZV_OpenApp(unsigned char app, char* out);
ZVEMU_API int ZV_CloseApp(void);
ZVEMU_API int ZV_CheckPIN(char* pin);
ZVEMU_API int ZV_ModifyPIN(char* old_pin, char* new_pin);
ZVEMU_API int ZV_GetClock(char* out);
ZVEMU_API int ZV_SetClock(unsigned char kind, char* szmw);
ZVEMU_API int ZV_ReadManageData(unsigned char item, char* out);
ZVEMU_API int ZV_WriteManageData(unsigned char kind, char* data);
ZVEMU_API int ZV_SendManageData(unsigned char kind, char* data, char* extra);
ZVEMU_API int ZV_QueryInvoType(char* out);
ZVEMU_API int ZV_SelectInvoType(unsigned char type, char* out);
ZVEMU_API int ZV_QueryInvoSection(unsigned char kind, char* out);
ZVEMU_API int ZV_WriteInvoSection(unsigned char kind, unsigned char sub, char* data);
ZVEMU_API int ZV_MakeoutInvo(unsigned char negative, char* record, char* out);
ZVEMU_API int ZV_BlankoutInvo(char* data);
ZVEMU_API int ZV_SignInvo(unsigned char kind, char* data);
ZVEMU_API int ZV_QuerySummary(char* out);
ZVEMU_API int ZV_QueryInvo(int mode, char* condition, int reserved, char** result);
ZVEMU_API int ZV_FreeMemory(char** result);
ZVEMU_API int ZV_ReadLastDeclareDate(unsigned char item, char* out);
ZVEMU_API int ZV_UpdateUploadInfo(unsigned char accepted, char* scqrbw);
ZVEMU_API int ZV_UpdateStockInfo(unsigned char kind, char* cpykcmw);
ZVEMU_API int ZV_ReadCommonData(char* command, char* out);
ZVEMU_API int ZV_WriteCommonData(char* command_and_data);
ZVEMU_API int ZV_GetRand(unsigned char bytes, char* out);
ZVEMU_API int ZV_ClientGenerateInsideAuth(char* server_rand, char* out);
ZVEMU_API int ZV_ClientExeSafeCmd(char* command);
ZVEMU_API int ZV_ClientUpdateKey(char* gxmymw);
ZVEMU_API int ZV_GetLastErr(char* out);

#ifdef __cplusplus
}
// The one export with a reference argument: callable from C++ only, as its callers are.
extern "C" ZVEMU_API int ZV_DataEnDecrypt(unsigned char mode, unsigned char* in, unsigned long in_len,
                                         unsigned char* out, unsigned long& out_len);
#endif
