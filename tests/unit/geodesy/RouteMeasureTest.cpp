/*
 * Walks one measurement through its stages: idle, waiting for an end, and shown. Start stores the
 * first place and waits; EndAt with a place or EndAtPixel with a map pixel then supplies the
 * second, and the overlay pointer stays null until a route has been traced. Stage, overlay and
 * message are checked together because they must change in step. GoogleTest builds a new fixture
 * for each test, so no measurement carries over from one to the next.
 */
#include "geodesy/RouteMeasure.h"

#include <gtest/gtest.h>

#include "unit/geodesy/MapFixtures.h"

namespace {

TDefinedloc Place(const char* name, long double lat, long double lon) {
    TDefinedloc place;
    place.LocName = name;
    place.Latitude = lat;
    place.Longitude = lon;
    return place;
}

class RouteMeasureTest : public ::testing::Test {
  protected:
    const MapFixture usa = UsaMap();
    const TDefinedloc seattle = Place("Seattle", 47.6062L, -122.3321L);
    const TDefinedloc miami = Place("Miami", 25.7617L, -80.1918L);
    RouteMeasure measure;
};

TEST_F(RouteMeasureTest, StartsOnlyOnACalibratedMapWithAPlaceSelected) {
    EXPECT_TRUE(RouteMeasure::CanStart(true, &seattle));
    EXPECT_FALSE(RouteMeasure::CanStart(false, &seattle));
    EXPECT_FALSE(RouteMeasure::CanStart(true, nullptr));
}

TEST_F(RouteMeasureTest, AListPlaceEndsIt) {
    EXPECT_EQ(measure.CurrentStage(), RouteMeasure::Stage::Idle);
    EXPECT_FALSE(measure.EndAt(miami, miami.LocName, usa.ref)) << "no end without a start";
    EXPECT_EQ(measure.Overlay(), nullptr);

    measure.Start(seattle, seattle.LocName);
    EXPECT_TRUE(measure.AwaitingEnd());
    EXPECT_EQ(measure.Overlay(), nullptr);
    EXPECT_EQ(measure.Message(),
              "Measure from Seattle: select the end in the list or click it on "
              "the map (Esc cancels).");

    ASSERT_TRUE(measure.EndAt(miami, miami.LocName, usa.ref));
    EXPECT_EQ(measure.CurrentStage(), RouteMeasure::Stage::Shown);
    ASSERT_NE(measure.Overlay(), nullptr);
    EXPECT_EQ(measure.Overlay()->To.Latitude, miami.Latitude);
    EXPECT_NEAR(measure.Overlay()->Figures.GreatCircleDistance, 4400475.436L, 1e-3L);
    EXPECT_EQ(measure.Message(), "Routes from Seattle to Miami; Esc clears them.");
    // A further selection does not end it again.
    EXPECT_FALSE(measure.EndAt(seattle, seattle.LocName, usa.ref));
    EXPECT_EQ(measure.Overlay()->To.Latitude, miami.Latitude);
}

TEST_F(RouteMeasureTest, AMapClickEndsItAtThatPixel) {
    measure.Start(seattle, seattle.LocName);
    // The click goes through the same PixelToAngles conversion as below, so the stored end must
    // equal it exactly, with no tolerance.
    ASSERT_TRUE(measure.EndAtPixel(500, 300, usa.ref));
    ASSERT_NE(measure.Overlay(), nullptr);
    long double lat = 0;
    long double lon = 0;
    PixelToAngles(500, 300, usa.ref, lat, lon);
    EXPECT_EQ(measure.Overlay()->To.Latitude, lat);
    EXPECT_EQ(measure.Overlay()->To.Longitude, lon);
    // The last vertex comes from projecting the traced route back to the bitmap, so it may miss
    // the clicked pixel by rounding, up to a thousandth of a pixel.
    const BitmapPoint end = measure.Overlay()->GreatCircle.back().back();
    EXPECT_NEAR(end.X, 500, 1e-3L);
    EXPECT_NEAR(end.Y, 300, 1e-3L);
}

TEST_F(RouteMeasureTest, ClearAndRestartDropTheRoutes) {
    measure.Start(seattle, seattle.LocName);
    measure.EndAt(miami, miami.LocName, usa.ref);
    measure.Clear();
    EXPECT_EQ(measure.CurrentStage(), RouteMeasure::Stage::Idle);
    EXPECT_EQ(measure.Overlay(), nullptr);
    EXPECT_EQ(measure.Message(), "");

    measure.Start(seattle, seattle.LocName);
    measure.EndAt(miami, miami.LocName, usa.ref);
    // Starting from the shown stage needs no Clear first: the old overlay has to go at once, or
    // routes to the former end would stay visible while a new end is awaited.
    measure.Start(miami, miami.LocName);
    EXPECT_TRUE(measure.AwaitingEnd());
    EXPECT_EQ(measure.Overlay(), nullptr);
}

TEST_F(RouteMeasureTest, APlaceOffTheGlobeGivesAMessageAndNoRoutes) {
    measure.Start(seattle, seattle.LocName);
    // The return value tells that the end was taken, not that a route exists. Latitude 95 cannot
    // be traced, so the call returns true, the stage falls back to idle and the reason is left in
    // the message.
    ASSERT_TRUE(measure.EndAt(Place("Nowhere", 95, 0), "Nowhere", usa.ref));
    EXPECT_EQ(measure.CurrentStage(), RouteMeasure::Stage::Idle);
    EXPECT_EQ(measure.Overlay(), nullptr);
    EXPECT_EQ(measure.Message(),
              "No route from Seattle to Nowhere: a latitude lies beyond 90 degrees.");
}

}  // namespace
