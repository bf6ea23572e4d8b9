// The catalogue of shape kinds: labels, palette groups and outlines as paths in a 100 × 100 box
// (stretched to the object when drawn).
export const SHAPE_LABELS: Record<string, string> = {
  rectangle: "Rectangle", rounded: "Rounded", ellipse: "Circle", triangle: "Triangle", "triangle-invert": "Triangle (inverted)",
  diamond: "Diamond", callout: "Callout", parallelogram: "Parallelogram", star: "Star", "arrow-right": "Arrow right",
  "arrow-left": "Arrow left", "arrow-4way": "4-way arrow", pentagon: "Pentagon", octagon: "Octagon", hexagon: "Hexagon",
  trapezoid: "Trapezoid", "trapezoid-flip": "Trapezoid (inverted)", cloud: "Cloud", plus: "Plus", cylinder: "Database",
  "brace-left": "Brace left", "brace-right": "Brace right", chevron: "Chevron", tag: "Tag", terminator: "Terminator",
  "predefined-process": "Predefined process", document: "Document", display: "Display", "manual-input": "Manual input",
  "internal-storage": "Internal storage", delay: "Delay", "circle-x": "Or", "circle-cross": "Junction", "off-page": "Off-page connector",
  "bracket-left": "Bracket left", "bracket-right": "Bracket right", annotation: "Annotation", asymmetric: "Asymmetric",
  hourglass: "Hourglass", lightning: "Lightning",
};

export const SHAPE_GROUPS: Array<[string, string[]]> = [
  ["Basic Shapes", ["rectangle", "rounded", "ellipse", "triangle", "diamond", "callout", "parallelogram", "star", "arrow-right", "arrow-left", "arrow-4way", "pentagon", "octagon", "hexagon", "trapezoid", "cloud", "plus", "cylinder", "brace-left", "brace-right", "chevron", "tag"]],
  ["Flowchart", ["rectangle", "diamond", "terminator", "predefined-process", "document", "display", "manual-input", "hexagon", "parallelogram", "cylinder", "internal-storage", "trapezoid-flip", "delay", "triangle-invert", "ellipse", "circle-x", "circle-cross", "off-page", "bracket-left", "bracket-right", "annotation", "asymmetric", "hourglass", "lightning"]],
];

/** Every kind once, in palette order. */
export const SHAPE_KINDS: string[] = [...new Set(SHAPE_GROUPS.flatMap(([, k]) => k))];

/** Kinds drawn as boxes with a corner radius rather than as an outline. */
export const BOX_SHAPES = new Set(["rectangle", "rounded", "ellipse"]);

const CIRCLE = "M50 0A50 50 0 1 1 49.99 0Z";
export const SHAPE_PATHS: Record<string, string> = {
  rectangle: "M0 0H100V100H0Z",
  rounded: "M12 0H88Q100 0 100 12V88Q100 100 88 100H12Q0 100 0 88V12Q0 0 12 0Z",
  ellipse: CIRCLE,
  triangle: "M50 0L100 100H0Z",
  "triangle-invert": "M0 0H100L50 100Z",
  diamond: "M50 0L100 50L50 100L0 50Z",
  callout: "M0 0H100V75H40L20 100V75H0Z",
  parallelogram: "M20 0H100L80 100H0Z",
  star: "M50 0L61 35H98L68 57L79 92L50 71L21 92L32 57L2 35H39Z",
  "arrow-right": "M0 30H60V0L100 50L60 100V70H0Z",
  "arrow-left": "M100 30H40V0L0 50L40 100V70H100Z",
  "arrow-4way": "M50 0L65 20H57V43H80V35L100 50L80 65V57H57V80H65L50 100L35 80H43V57H20V65L0 50L20 35V43H43V20H35Z",
  pentagon: "M50 0L100 38L81 100H19L0 38Z",
  octagon: "M30 0H70L100 30V70L70 100H30L0 70V30Z",
  hexagon: "M25 0H75L100 50L75 100H25L0 50Z",
  trapezoid: "M20 0H80L100 100H0Z",
  "trapezoid-flip": "M0 0H100L80 100H20Z",
  cloud: "M25 90Q0 90 5 65Q-5 40 20 35Q20 5 50 12Q70 0 80 25Q100 25 97 50Q105 80 80 88Q65 100 50 90Q35 100 25 90Z",
  plus: "M35 0H65V35H100V65H65V100H35V65H0V35H35Z",
  cylinder: "M0 12A50 12 0 0 1 100 12V88A50 12 0 0 1 0 88ZM0 12A50 12 0 0 0 100 12",
  "brace-left": "M60 0Q40 0 40 15V40Q40 50 25 50Q40 50 40 60V85Q40 100 60 100",
  "brace-right": "M40 0Q60 0 60 15V40Q60 50 75 50Q60 50 60 60V85Q60 100 40 100",
  chevron: "M0 0H75L100 50L75 100H0L25 50Z",
  tag: "M0 0H75L100 50L75 100H0Z",
  terminator: "M25 0H75A25 50 0 0 1 75 100H25A25 50 0 0 1 25 0Z",
  "predefined-process": "M0 0H100V100H0ZM12 0V100M88 0V100",
  document: "M0 0H100V85Q75 70 50 85Q25 100 0 85Z",
  display: "M20 0H80Q100 50 80 100H20L0 50Z",
  "manual-input": "M0 25L100 0V100H0Z",
  "internal-storage": "M0 0H100V100H0ZM15 0V100M0 15H100",
  delay: "M0 0H60A40 50 0 0 1 60 100H0Z",
  "circle-x": CIRCLE + "M15 15L85 85M85 15L15 85",
  "circle-cross": CIRCLE + "M50 0V100M0 50H100",
  "off-page": "M0 0H100V70L50 100L0 70Z",
  "bracket-left": "M60 0H35V100H60",
  "bracket-right": "M40 0H65V100H40",
  annotation: "M30 0H0V100H30",
  asymmetric: "M25 0H100V100H25L0 50Z",
  hourglass: "M0 0H100L0 100H100Z",
  lightning: "M40 0L75 35L60 42L95 100L35 55L50 48L10 10Z",
};
