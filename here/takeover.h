// SPDX-License-Identifier: MIT
// The takeover rule: what a record is to the folder entered, from what the
// record says of the folder it was made in and what stands at its path
// now. Pure; the reading of records and the looking up of folders around
// it are here_records.cc's.
#pragma once

#include <string>

#include "entry_identity.h"
#include "record.h"

// Whether `a` and `b` bear one serial and one birth time (known): one folder,
// or a copy of it that keeps both (a btrfs snapshot, a cloned drive).
bool SameSerialAndBirth(const EntryIdentity& a, const EntryIdentity& b);

// What the record `pass` is to the folder entered, of identity `now`, where
// `there` is the identity of the folder at the record's path now (known
// false where none is there). A record is kept under the key of its
// folder's device and serial; where a device has another number now (a
// drive attached again, btrfs mounted again), its records are under the
// key of the old number, and this tells which of them are this folder's.
// The marks (FitOfRecord's) are not asked: the serial and the birth time
// say it here. Every case:
//   kNone            the record's folder has another serial, or another
//                    birth time, or either has no birth time (a serial
//                    alone could be another folder's): another folder's
//   kThisFolder      one serial and birth time, and the folder at the
//                    record's path bears them on this folder's device: this
//                    folder, at the path it was made at
//   kItsFolderThere  one serial and birth time, and the folder at the
//                    record's path bears them on another device: that
//                    folder is still there, and this one is a copy of it
//   kMovedOrCopy     one serial and birth time, and no folder at the
//                    record's path bears them: this folder moved since, or
//                    is a copy of that one, which cannot be told apart
// A record that cannot be read is kNone too; that is its reader's to tell.
enum class Kinship { kNone, kThisFolder, kItsFolderThere, kMovedOrCopy };
Kinship KinshipOf(const PassRecord& pass, const EntryIdentity& now, const EntryIdentity& there);

// Whether the folder entered, at `path`, is a copy of the folder that
// `pass` was made in, which is still at its path, where `kinship` is
// KinshipOf the record: a btrfs snapshot, whose device number may be the
// one that folder had when mounted before, or a cloned drive. Only where
// the record's file system keeps lasting identities.
bool CopyOfItsFolder(const PassRecord& pass, const std::string& path, Kinship kinship);
