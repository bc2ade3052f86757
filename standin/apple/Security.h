// The keychain calls of the macOS form, for the build without Apple
// frameworks: generic passwords in a file keychain. Here a keychain is a file
// of items whose data is sealed with libsodium's crypto_secretbox under a
// random key kept in an owner-only key file beside it (the keychain's path
// followed by ".key"), made when the keychain is created. Both files are
// written owner-only, through a temporary file renamed over the old one; a
// call that reads or rewrites them holds an exclusive lock on a third
// owner-only file (the keychain's path followed by ".lock"), so processes
// sharing the keychain never drop each other's items.
#pragma once

#include "standin/apple/CoreFoundation.h"
#include "standin/apple/MacTypes.h"

extern "C" {

typedef struct OpaqueSecKeychainRef* SecKeychainRef;
typedef struct OpaqueSecKeychainItemRef* SecKeychainItemRef;
typedef struct OpaqueSecAccessRef* SecAccessRef;

typedef UInt32 SecKeychainStatus;
enum { kSecUnlockStateStatus = 1, kSecReadPermStatus = 2, kSecWritePermStatus = 4 };

// The keychain's status codes (their Security framework values).
enum {
    errSecSuccess = 0,
    errSecParam = -50,
    errSecAllocate = -108,
    errSecNoSuchKeychain = -25294,
    errSecDuplicateKeychain = -25296,
    errSecDuplicateItem = -25299,
    errSecItemNotFound = -25300,
    errSecDecode = -26275,
    errSecIO = -36
};

typedef struct SecKeychainAttributeList SecKeychainAttributeList;

// Refers to the keychain file at the path; the file need not exist yet
// (SecKeychainGetStatus then answers errSecNoSuchKeychain).
OSStatus SecKeychainOpen(const char* pathName, SecKeychainRef* keychain);
// Makes a new, empty keychain file (and its key file) at the path. The
// password of a Mac keychain is not used here.
OSStatus SecKeychainCreate(const char* pathName, UInt32 passwordLength, const void* password, Boolean promptUser,
                           SecAccessRef initialAccess, SecKeychainRef* keychain);
OSStatus SecKeychainGetStatus(SecKeychainRef keychain, SecKeychainStatus* keychainStatus);

// keychain must be given here (there is no default keychain).
OSStatus SecKeychainAddGenericPassword(SecKeychainRef keychain, UInt32 serviceNameLength, const char* serviceName,
                                       UInt32 accountNameLength, const char* accountName, UInt32 passwordLength,
                                       const void* passwordData, SecKeychainItemRef* itemRef);
// The data comes back in a buffer freed with SecKeychainItemFreeContent.
OSStatus SecKeychainFindGenericPassword(CFTypeRef keychainOrArray, UInt32 serviceNameLength, const char* serviceName,
                                        UInt32 accountNameLength, const char* accountName, UInt32* passwordLength,
                                        void** passwordData, SecKeychainItemRef* itemRef);
// Replaces the item's data (attributes are not supported: attrList must be null).
OSStatus SecKeychainItemModifyAttributesAndData(SecKeychainItemRef itemRef, const SecKeychainAttributeList* attrList,
                                                UInt32 length, const void* data);
OSStatus SecKeychainItemDelete(SecKeychainItemRef itemRef);
OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList* attrList, void* data);

}  // extern "C"

// Releasing these objects (Core Foundation's CFRelease covers every type; the
// stand-in gives one overload per type).
void CFRelease(SecKeychainRef cf);
void CFRelease(SecKeychainItemRef cf);
