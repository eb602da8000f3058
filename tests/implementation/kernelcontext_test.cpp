/*
 * Exercises the kernel's table of services and factories, from single slots to whole registration
 * tables. A probe object carries any class ID and counts its deletions, which shows who owned it
 * and whether it was freed. The fixture gives each of its tests a new context and destroys it
 * afterwards, so services that live on a test's stack must be taken out of their slots before the
 * test returns.
 */
#include <gtest/gtest.h>

#include "implementation/kernel/classid.h"
#include "implementation/kernel/kernelcontext.h"

namespace {

// An object whose class ID the test chooses, counting its deletions.
int deletions = 0;
class cProbe : public cBase {
public:
    explicit cProbe(int32_t id) { classId = ClassID(id); }
    ~cProbe() override { ++deletions; }
    void print() override {}
    void echo() override {}
};

cBase* makeProbe57() { return new cProbe(57); }
// Answers with ID 58 although it is registered under 57, so the object itself tells which factory
// made it.
cBase* makeReplacement57() { return new cProbe(58); }
cBase* makeService121() { return new cProbe(121); }

class KernelContext : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        // The counter is shared by all tests in this file and has to restart for each.
        deletions = 0;
    }
    void TearDown() override { destroyKernelContext(); }
};

} // namespace

TEST(ClassIdNames, NamesAndInvalidValues)
{
    struct {
        int32_t id;
        const char* name;
    } cases[] = {
        {0, "PERSPECTIVE"},       {30, "Invalid Class ID"},  // used but unnamed
        {178, "SCRIPT_RESURCE"},  {196, "MAX"},
        {197, "Invalid Class ID"}, {-1, "Invalid Class ID"}, {109, "DYNAMIC_MAX"},
    };
    for (const auto& c : cases) EXPECT_STREQ(getClassIdName(c.id), c.name) << c.id;
        // Every value used without a name of its own answers like an unknown one.
#define EXPECT_UNNAMED(name, value) EXPECT_STREQ(getClassIdName(ClassIDs::name), "Invalid Class ID") << value;
    // The list macro applies the check to each unnamed ID in turn, so an ID added there is tested
    // without a change here.
    KORVANE_UNNAMED_CLASS_IDS(EXPECT_UNNAMED)
#undef EXPECT_UNNAMED
}

TEST_F(KernelContext, SlotRule)
{
    // Services sit 109 below their class ID, factories 60 above.
    cProbe service(121);
    setKernelService(ClassID::SCRIPT_SYSTEM, &service);
    // Worked out, service 121 lands in slot 12 and factory 57 in slot 117, so the two kinds share
    // one array.
    EXPECT_EQ(kernelContext->slot[121 - 109], reinterpret_cast<uintptr_t>(&service));
    setKernelFactory(ClassID::SCRIPT_COMPONENT, makeProbe57);
    EXPECT_EQ(kernelContext->slot[57 + 60], reinterpret_cast<uintptr_t>(&makeProbe57));
    EXPECT_EQ(sizeof(kernelContext->slot[0]), sizeof(void*));
    setKernelService(ClassID::SCRIPT_SYSTEM, nullptr);
}

TEST_F(KernelContext, GetKernelObject)
{
    setKernelFactory(57, makeProbe57);
    cBase* made = getKernelObject(57);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->classId, ClassID(57));
    // An object made by a factory belongs to the caller, unlike the service returned further down,
    // which is the registered instance itself.
    delete made;

    EXPECT_EQ(getKernelObject(ClassID::DYNAMIC_MAX), nullptr);
    EXPECT_EQ(getKernelObject(42), nullptr); // no factory
    cProbe service(121);
    setKernelService(121, &service);
    EXPECT_EQ(getKernelObject(121), &service);
    setKernelService(121, nullptr);
}

TEST_F(KernelContext, IdsOutsideTheTablesReadNullAndWriteNothing)
{
    uintptr_t before[tKernelContext::NUM_SLOTS];
    std::copy(std::begin(kernelContext->slot), std::end(kernelContext->slot), before);
    for (int32_t id : {-1, 169, 170, 196, 1000, -1000}) {
        EXPECT_EQ(getKernelObject(id), nullptr) << id;
        setKernelFactory(id, makeProbe57);
        // The pointer is a non-null dummy that is only stored or refused, so a stray write would
        // show in the comparison with the snapshot.
        setKernelService(id, reinterpret_cast<cBase*>(&before));
        unregisterKernelClass(id);
    }
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(kernelContext->slot)));
}

TEST_F(KernelContext, ReleaseSparesServicesAndRangeMarkers)
{
    struct {
        int32_t id;
        bool deleted;
    } cases[] = {{121, false}, {109, false}, {169, false}, {170, true}, {33, true}, {192, true}};
    // Release goes by class ID: 121 is a service and 109 and 169 are range markers, so those
    // objects survive. IDs on either side, such as 33 and 170, are deleted.
    for (const auto& c : cases) {
        deletions = 0;
        cProbe* probe = new cProbe(c.id);
        releaseKernelObject(probe);
        EXPECT_EQ(deletions, c.deleted ? 1 : 0) << c.id;
        // A spared probe still belongs to the test. The count was read above, so this deletion
        // does not disturb it.
        if (!c.deleted) delete probe;
    }
    releaseKernelObject(nullptr);
}

TEST_F(KernelContext, FactoryReplacementTakesEffect)
{
    setKernelFactory(57, makeProbe57);
    setKernelFactory(57, makeReplacement57);
    cBase* made = getKernelObject(57);
    EXPECT_EQ(made->classId, ClassID(58));
    delete made;
}

TEST_F(KernelContext, RegistrationTablesAndUnregister)
{
    const tKernelClassRow rows[] = {
        {ClassID::SCRIPT_SYSTEM, tRegistration::SERVICE, makeService121},
        {ClassID::SCRIPT_COMPONENT, tRegistration::FACTORY, makeProbe57},
        {ClassID::NATIVE_STRUCT_CONTAINER, tRegistration::SERVICE, nullptr}, // a missing class reads as null
    };
    registerKernelClasses(rows);
    ASSERT_NE(getKernelService(121), nullptr);
    EXPECT_EQ(getKernelFactory(57), &makeProbe57);
    EXPECT_EQ(getKernelService(142), nullptr);

    const tKernelShutdownRow teardown[] = {{ClassID::SCRIPT_COMPONENT, tRegistration::FACTORY},
                                           {ClassID::SCRIPT_SYSTEM, tRegistration::SERVICE}};
    unregisterKernelClasses(teardown);
    // One deletion, not two: the service owned an object, whereas the factory row only had a
    // function pointer to clear.
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(getKernelService(121), nullptr);
    EXPECT_EQ(getKernelFactory(121), nullptr);
    EXPECT_EQ(getKernelFactory(57), nullptr);
}

TEST_F(KernelContext, TeardownRunsTheRowsBackwardsAndHonoursTheirPolicy)
{
    using R = tRegistration;
    using T = tTeardown;
    // A service another subsystem put in its slot before this table ran.
    setKernelService(ClassID::PROFILE, new cProbe(160));
    const tKernelClassRow rows[] = {
        {ClassID::SCRIPT_SYSTEM, R::SERVICE, makeService121},
        {ClassID::SCRIPT_COMPONENT, R::FACTORY, makeProbe57, T::KEEP_AFTER_SHUTDOWN},
        {ClassID::PROFILE, R::SERVICE, nullptr, T::TEARDOWN_ONLY},
    };
    registerKernelClasses(rows);
    // The teardown-only row registers nothing: the other owner's service stays.
    ASSERT_NE(getKernelService(ClassID::PROFILE), nullptr);
    EXPECT_EQ(getKernelService(ClassID::PROFILE)->classId, ClassID::PROFILE);

    const std::vector<tKernelShutdownRow> expected = {{ClassID::PROFILE, R::SERVICE},
                                                      {ClassID::SCRIPT_SYSTEM, R::SERVICE}};
    // Read from the last row up, PROFILE comes first, the kept component is left out and
    // SCRIPT_SYSTEM follows.
    EXPECT_EQ(kernelTeardownOrder(rows), expected);

    unregisterKernelClasses(rows);
    // The two deletions are the PROFILE probe placed by hand and the service made by its row.
    // Teardown therefore frees a teardown-only service even though the table did not create it.
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(getKernelService(ClassID::PROFILE), nullptr);
    EXPECT_EQ(getKernelService(ClassID::SCRIPT_SYSTEM), nullptr);
    // The kept factory still answers after teardown.
    EXPECT_EQ(getKernelFactory(ClassID::SCRIPT_COMPONENT), &makeProbe57);
}
