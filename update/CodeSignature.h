#pragma once
// Verification of a downloaded program's code signature against the maker's certificate.
//
// The update program the server offers is a program for another platform, signed in that
// platform's own signature format. It is checked with osslsigncode ("osslsigncode verify"),
// started with an argument list; the signer's chain must end at the certificate named by the
// setting "UpdateCertificate" (a PEM file; a relative path is taken in the program folder).
// Every doubt refuses: no certificate set, the file or the tool missing, a tool that fails or does
// not finish in time.
#include <QString>

namespace qz {

inline const QString kUpdateCertificateKey = QStringLiteral("UpdateCertificate");
inline const QString kSignatureTool = QStringLiteral("osslsigncode");
inline constexpr int kSignatureCheckLimitMs = 60000;

// The certificate file named by the setting, made absolute on the program folder; "" when none is set.
QString MakersCertificate();

// True only when `file` carries a valid signature whose chain ends at `certificate`.
[[nodiscard]] bool HasMakersSignature(const QString& file, const QString& certificate,
                                      int limitMs = kSignatureCheckLimitMs);

}  // namespace qz
