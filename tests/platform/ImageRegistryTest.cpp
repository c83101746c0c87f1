// The application-wide registry of images by name.

#include "platform/ImageRegistry.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<platform::Image> registryTestImage()
{
    // Each call allocates a separate image, so the pointer comparisons below can tell the first
    // image from the second although both have the same size.
    return std::make_shared<platform::Image>(platform::Size{4, 2});
}

TEST(ImageRegistry, RegistersReplacesAndRemovesByName)
{
    const QString name = QStringLiteral("ImageRegistryTest.plain");
    EXPECT_FALSE(platform::registeredImageNamed(name));
    const auto first = registryTestImage();
    EXPECT_TRUE(platform::registerImageNamed(name, first));
    EXPECT_EQ(platform::registeredImageNamed(name), first);
    const auto second = registryTestImage();
    EXPECT_TRUE(platform::registerImageNamed(name, second));
    EXPECT_EQ(platform::registeredImageNamed(name), second);
    // Registering null frees the name and still reports success, so the lookup after it must come
    // back empty.
    EXPECT_TRUE(platform::registerImageNamed(name, nullptr));
    EXPECT_FALSE(platform::registeredImageNamed(name));

    // An empty name is refused even with a real image, and looking it up finds nothing.
    EXPECT_FALSE(platform::registerImageNamed(QString(), first));
    EXPECT_FALSE(platform::registeredImageNamed(QString()));
}

TEST(ImageRegistry, MakesAnImageOnlyWhenTheNameIsFree)
{
    const QString name = QStringLiteral("ImageRegistryTest.made");
    int made = 0;
    const auto make = [&] {
        ++made;
        return registryTestImage();
    };
    const auto image = platform::registeredImageNamed(name, make);
    ASSERT_TRUE(image);
    // The second lookup must return the stored image without calling the maker again, so the count
    // stays at 1.
    EXPECT_EQ(platform::registeredImageNamed(name, make), image);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(platform::registeredImageNamed(name), image);

    // A maker that finds nothing to make registers nothing.
    const QString empty = QStringLiteral("ImageRegistryTest.nothing");
    EXPECT_FALSE(platform::registeredImageNamed(empty, [] { return std::shared_ptr<platform::Image>(); }));
    EXPECT_FALSE(platform::registeredImageNamed(empty));
}

TEST(ImageRegistry, AMakerMayUseTheRegistryAndLosesToAnImageRegisteredMeanwhile)
{
    const QString name = QStringLiteral("ImageRegistryTest.raced");
    const auto other = registryTestImage();
    // The maker calls back into the registry while the outer lookup is still in progress. The
    // image it returns afterwards is dropped in favour of the one registered inside, for the
    // caller as well as for later lookups.
    const auto result = platform::registeredImageNamed(name, [&] {
        // Another image takes the name while this one is being drawn.
        platform::registerImageNamed(name, other);
        return registryTestImage();
    });
    EXPECT_EQ(result, other);
    EXPECT_EQ(platform::registeredImageNamed(name), other);
}

} // namespace
