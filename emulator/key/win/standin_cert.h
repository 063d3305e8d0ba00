// The stand-in key's certificate: not X.509 but a text of "field=value" lines under one head
// line, which the stand-in decoder reads. The fields and their texts are those the emulated
// key's certificate gives on Linux (with fixed serial number and validity).
#pragma once

namespace zvstandin {

constexpr char kCertificateHead[] = "ZV STAND-IN CERTIFICATE\n";
constexpr char kCertificate[] =
    "ZV STAND-IN CERTIFICATE\n"
    "9=5A56000000000000000000000000000A\n"
    "21=C=CN,CN=ZV Emulated CA\n"
    "22=C=CN,O=ZV Test Company,CN=ZV Test Taxpayer,serialNumber=91110000000000000X\n"
    "25=20250601000000\n"
    "27=20350530000000\n"
    "71=ZV Test Taxpayer\n"
    "83=ZV Test Company\n"
    "84=91110000000000000X\n";
// The certificate's version, field 1, a number.
constexpr int kCertificateVersion = 3;

}  // namespace zvstandin
