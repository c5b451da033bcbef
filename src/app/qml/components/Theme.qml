pragma Singleton
import QtQuick

// The colour schemes, light and dark, and the few sizes every screen shares.
QtObject {
    property bool dark: true

    readonly property color background: dark ? "#121419" : "#e9ecf1"
    readonly property color backgroundTop: dark ? "#1b1f27" : "#f7f8fa"
    readonly property color panel: dark ? "#1e222b" : "#ffffff"
    readonly property color panelRaised: dark ? "#272c37" : "#f2f4f7"
    readonly property color border: dark ? "#343b48" : "#c9cfd8"
    readonly property color text: dark ? "#eef1f5" : "#1b1f27"
    readonly property color subtleText: dark ? "#8f99a8" : "#5d6674"
    readonly property color heading: dark ? "#6fc3ff" : "#1f6fb8"
    readonly property color shadow: dark ? "#000000" : "#9aa3b0"

    readonly property color green: "#2fe06b"
    readonly property color red: "#ff4646"
    readonly property color amber: "#ffae1f"
    readonly property color blue: "#2f9bff"

    // Seven-segment displays: lit and unlit segments per scheme.
    function segmentOn(scheme) {
        return scheme === "blue" ? "#46b4ff" : scheme === "green" ? "#3cff7c"
             : scheme === "amber" ? "#ffae1f" : "#ff3b2f"
    }
    function segmentOff(scheme) {
        return scheme === "blue" ? "#0d2233" : scheme === "green" ? "#0c2614"
             : scheme === "amber" ? "#2b1f08" : "#2c0e0c"
    }
    function glowColour(name) {
        return name === "green" ? green : name === "red" ? red : name === "amber" ? amber
             : name === "blue" ? blue : border
    }

    readonly property int radius: 12
    readonly property int spacing: 10
    readonly property string fontFamily: "DejaVu Sans"
}
