// The plug-in's fixed identity texts, shared by the bundle identifier and the
// Windows lock names so that they always agree.
#pragma once

// The maker's reverse-domain prefix, written without its trailing dot; the
// bundle identifier is this, ".", and kMoxProductIdentifier.
inline constexpr char kMoxReverseDomainPrefix[] = "net.sorvane";
inline constexpr char kMoxProductIdentifier[] = "Mox-Sorvane";
