// Result files of the assay families the result pages cover, made for the tests: a 96-well run
// of a few tubes whose curves rise at chosen cycles in chosen channels (or melt at chosen
// temperatures), with the tests, tube roles, sample groups and standards of the family.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "testdefs/test_info.h"

namespace lumora::test {

struct FamilyTube {
    std::string Name;
    int Test = 0;
    int Used = 2;          // 1 standard, 2 sample
    int ChannelMask = 0x1;
    int Code = 0;          // a package tube's line in its test's tube list, from 1
    bool SameSampleAsPrevious = false;
    std::array<double, 5> Midpoint{-1, -1, -1, -1, -1};  // cycle of the rise per channel, < 0 none
    std::array<std::vector<std::pair<double, double>>, 5> Melt;  // melting peaks: (Tm, height)
    std::array<float, 5> Concentration{};
};

struct FamilyRun {
    std::vector<TEST_INFO> Tests;
    std::vector<FamilyTube> Tubes;
    int Cycles = 40;      // amplification measurements (0 for a melting run)
    int MeltPoints = 0;   // melting measurements after them
    double MeltStart = 62.0;
    double MeltStep = 0.5;
};

// A test record of the kind with its channels named after the dyes.
TEST_INFO FamilyTest(const std::string& name, int kind, int channelRoles);

// The bytes of the ".r96" file of the run.
std::string FamilyResultFileBytes(const FamilyRun& run);

// The fixtures of the families, one run each.
FamilyRun QualitativeRun();      // kind 0: Fam target, Hex internal control
FamilyRun QuantitativeRun();     // kind 1: three standards and samples
FamilyRun GmoRun();              // kind 4096: Fam and Hex with two standards
FamilyRun MutationRun();         // kind 512: two dyes
FamilyRun MeltingGenotypeRun();  // kind 1280: peaks in Fam and Hex against the test's windows
FamilyRun MeltingStandardsRun(); // kind 784: Fam curves against the test's melting standards
FamilyRun CpAllRun();            // kind 0x20000: two samples of two tubes, and a test without names
// The package families, each with a sample that rises, one that does not and, where the family
// has them, its controls.
FamilyRun BiocenosisRun();         // kind 8192: a two-tube kit sample and one whose control failed
FamilyRun QualitativePackageRun(); // kind 0x3000: two tubes with an internal control each
FamilyRun AzfRun();                // kind 0x5000: the loci of two tubes, one deleted
FamilyRun HlaDqRun();              // kind 1040: a DQA1 sample of two tubes
FamilyRun HlaDrb1Run();            // kind 1024: a DRB1 sample of two tubes
FamilyRun HpvRun();                // kind 0x4000: one tube with types, reference and control
FamilyRun RhdRun();                // kind 1536: a positive and a negative sample, a positive control
FamilyRun GenderRun();             // kind 1792: a male and a female sample
FamilyRun ImmunityRun();           // kind 0x6000: one sample of eight markers

}  // namespace lumora::test
