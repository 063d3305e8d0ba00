// Control interface of the emulated device, for tests and tools only; the product never calls it.
//
// Formats the emulated device uses where the product leaves them to the device:
//  - ZV_WriteManageData(2, data): data is a whole management-data record as ZV_ReadManageData
//    answers it; its first byte names the item (01, 02, 03, 14 global; 11, 12, 13 = items 17,
//    18, 19 of the selected invoice type).
//  - ZV_SendManageData(2, fpjkmw, ""): one byte invoice type, then the new item-17 record of that
//    type; the last feedback time becomes the device clock.
//  - ZV_WriteInvoSection(2, 0, gpxxmw): fpdm (12) + first number (8) + count ("%08x") + lgrq (8) +
//    lgry (40 hex characters) for the selected type.
//  - ZV_UpdateStockInfo(2, cpykcmw): item 3 from its character 6 on (serial, then 66-character
//    records); the serial must change.
//  - ZV_QueryInvo(0x21) ends with a batch trailer: first fpdm+fphm, last fpdm+fphm, count
//    ("%08x"), batch serial ("%08x"). ZV_UpdateUploadInfo takes that trailer as scqrbw: flag 1
//    marks the batch uploaded, flag 0 drops it.
//  - ZV_QueryInvo, for the selected type: 0 fpdm + first number + count ("%08x"), the records
//    by number; 1 two dates, the records issued then; 16 fpdm + fphm, the status byte, or 10 for
//    a stock number not used, 11 a number outside the stock of a code held, 12 a code not held;
//    51 / 52 the count ("%08x") of records not uploaded / uploaded; 0x30 / 0x31 / 0x32 the list
//    of uploaded / not uploaded / all records; 64 / 65 statistics of the current month up to
//    the device date / of the month before. Issued counts and amounts include those voided.
//  - A void turns kind 0 into 3 and 1 into 4 and clears the uploaded bit (the void is reported
//    again); the void of a number not issued stores a kind-2 record. A negative invoice adds its
//    amount to the original's ykfsje, and its void takes it off again.
//  - ZV_SignInvo refuses an uploaded invoice; a new signature replaces the stored one.
//  - ZV_SetClock(2, szmw): szmw is the new clock, yyyymmddhhmmss.
//  - ZV_ReadCommonData / ZV_WriteCommonData: a command of the device number, "FF", a slot byte
//    and 8 characters addresses a slot; text without such a command uses slot 00.
//  - ZV_DataEnDecrypt: an answer set with ZVEmu_SetAnswer is the output length the call reports,
//    in decimal; the output buffer is left as the caller gave it.
#pragma once

#include "emu_device.h"

#ifdef __cplusplus
extern "C" {
#endif

// Back to the default profile: state, session, faults, answers and journal all cleared.
ZVEMU_API int ZVEmu_Reset(void);
// Starts over from `text`, a profile in the form of default_profile.txt (the state file's form
// too), as ZVEmu_Reset does from the default one; -1 leaves everything as it was when the text
// lacks a required key or holds a malformed value.
ZVEMU_API int ZVEmu_LoadProfile(const char* text);
// The built-in default profile (GBK), for a test that changes a line of it.
ZVEMU_API const char* ZVEmu_DefaultProfile(void);
// The next call of `function` returns `result` without effect; with -1 the status word becomes
// `status` (ZV_GetLastErr answers "09" and the status in four upper-case hex digits).
// "ZV_ReadManageData:<item>" and "ZV_ReadLastDeclareDate:<item>" (item in decimal,
// "ZV_ReadManageData:3") fail only the next read of that item, so a test can fail a read that
// follows others of the same function.
ZVEMU_API int ZVEmu_FailNext(const char* function, int result, int status);
// The next call of `function` succeeds with `text` as its answer (its buffer, or the result of
// ZV_QueryInvo), without effect on the state.
ZVEMU_API int ZVEmu_SetAnswer(const char* function, const char* text);
// The calls made since the last clear, one function name per line ("ZV_OpenApp\n..."); only the
// most recent 8192 of them are kept.
// The text stays valid until the next control call.
ZVEMU_API const char* ZVEmu_Journal(void);
ZVEMU_API void ZVEmu_ClearJournal(void);
// Number of ZV_QueryInvo results not yet given back through ZV_FreeMemory.
ZVEMU_API int ZVEmu_HeldResults(void);
// Freezes the device clock at yyyymmddhhmmss; 0 on success, -1 for a malformed text.
ZVEMU_API int ZVEmu_SetClock(const char* clock);
// Sets the device PIN and restores its retry counter.
ZVEMU_API int ZVEmu_SetPin(const char* pin);

#ifdef __cplusplus
}
#endif
