import { describe, expect, it } from "vitest";
import { calc } from "./fixture";

// A small table: A1:A4 = 1, 7, 3, 9; B1:B4 = a, b, A, c; C1:C4 empty, "", x, 5.
const T = { A1: "1", A2: "7", A3: "3", A4: "9", B1: "a", B2: "b", B3: "A", B4: "c", C2: '=""', C3: "x", C4: "5" };
const run = (cases: [string, unknown][], cells: Record<string, string> = T) =>
  it.each(cases)("%s → %s", (f, want) => {
    const v = calc(f, cells);
    if (typeof want === "number" && !Number.isInteger(want)) expect(v as number).toBeCloseTo(want, 6);
    else expect(v).toBe(want);
  });

describe("aggregates", () => {
  run([
    ["=SUM(A1:A4,10)", 30],
    ["=SUM(C1:C4)", 5],
    ['=SUM("3",1)', 1], // a text argument is not among the numbers
    ["=PRODUCT(A1:A2,2)", 14],
    ["=SUMSQ(A1:A2)", 50],
    ["=COUNT(A1:C4)", 5],
    ["=AVERAGE(A1:A4)", 5],
    ["=AVG(A1:A2)", 4],
    ["=AVERAGE(B1:B4)", 0],
    ["=MEDIAN(A1:A4)", 5],
    ["=MEDIAN(A1:A3)", 3],
    ["=MIN(B1:B2)", 0],
    ["=MAX(A1:A4,-1)", 9],
    ["=COUNTA(A1:C4)", 10], // empty text counts as empty
    ["=COUNTBLANK(C1:C4)", 2],
    ["=LARGE(A1:A4,2.9)", 7],
    ["=SMALL(A1:A4,1)", 1],
    ["=LARGE(A1:A4,5)", "#NUM!"],
    ["=VAR(A1:A4)", 40 / 3],
    ["=VAR.S(A1:A4)", 40 / 3],
    ["=VAR.P(A1:A4)", 10],
    ["=STDEV(A1:A4)", Math.sqrt(40 / 3)],
    ["=STDEV.S(1)", "#DIV/0!"],
    ["=STDEVP(5)", 0],
    ["=STDEVP(B1)", "#DIV/0!"],
    ["=SUMPRODUCT(A1:A4)", 20], // one argument: the sum of its numbers
    ["=SUMPRODUCT(A1:A2,A3:A4)", 66],
    ["=SUMPRODUCT(A1:A2,B1:B2)", 0], // non-numbers as 0
    ["=SUMPRODUCT(A1:A2,A3:A4,A1:A2)", 66], // further ranges are ignored
    ["=SUMXMY2(A1:A2,A3:A4)", 8],
    ["=SUM(1/0,2)", 2], // an argument's error is skipped by aggregates
  ]);
});

describe("criteria", () => {
  run(
    [
      ['=COUNTIF(A1:A4,">3")', 2],
      ['=COUNTIF(A1:A4,"<=3")', 2],
      ['=COUNTIF(A1:A4,"<>7")', 3],
      ["=COUNTIF(A1:A4,7)", 1],
      ['=COUNTIF(A1:A4,"=7")', 1],
      ['=COUNTIF(B1:B4,"a")', 2], // any case
      ['=COUNTIF(B1:B4,"<>a")', 2],
      ['=COUNTIF(B1:C4,"?")', 6],
      ['=COUNTIF(B1:B4,"*")', 4],
      ['=COUNTIF(C1:C4,"")', 2], // an empty criterion matches empty cells
      ['=COUNTIF(B1:B4,"A*")', 2],
      ['=COUNTIF(B1:B4,">a")', 2],
      ['=SUMIF(A1:A4,">2")', 19],
      ['=SUMIF(B1:B4,"a",A1:A4)', 4],
      ['=AVERAGEIF(B1:B4,"a",A1:A4)', 2],
      ['=AVERAGEIF(B1:B4,"zz",A1:A4)', 0],
      ['=SUMIFS(A1:A4,B1:B4,"a",A1:A4,">1")', 3],
      ['=AVERAGEIFS(A1:A4,A1:A4,">2",A1:A4,"<9")', 5],
      ['=COUNTIFS(A1:A4,">2",B1:B4,"<>c")', 2],
      ["=COUNTIFS()", 0],
      ['=COUNTIF(D1:D2,">1")', "#N/A"], // an error in a tested cell raises it
      ["=COUNTIF(A1:A4,1/0)", "#DIV/0!"],
    ],
    { ...T, D1: "#N/A", D2: "4" },
  );
});

describe("logic", () => {
  run(
    [
      ['=IF(A1>0,"pos","neg")', "pos"],
      ["=IF(0,1)", 0], // a missing branch is empty, shown as 0
      ['=IF("x",1,2)', "#VALUE!"],
      ["=IFS(0,1,A2>5,2)", 2],
      ["=IFS(0,1)", "#N/A"],
      ['=SWITCH(A2,7,"seven","other")', "seven"],
      ['=SWITCH("7",7,"num","text")', "text"], // identity of value and type
      ['=SWITCH(8,7,"seven")', "#N/A"],
      ["=AND(1,A1:A4)", 1],
      ["=AND(1,0)", 0],
      ["=OR(0,0,3)", 1],
      ["=XOR(1,1,1)", 1],
      ["=XOR(1,1)", 0],
      ["=NOT(0)", 1],
      ['=AND("x")', "#VALUE!"],
      ["=IFERROR(1/0,9)", 9],
      ["=IFERROR(D1,9)", 9], // text beginning with "#"
      ['=IFERROR("#x",9)', 9],
      ["=IFERROR(4,9)", 4],
      ["=ISERROR(D1)", 1],
      ["=ISNUMBER(A1)", 1],
      ["=ISNUMBER(B1)", 0],
      ["=ISTEXT(B1)", 1],
      ["=ISBLANK(C1)", 1],
      ["=ISBLANK(C2)", 0],
    ],
    { ...T, D1: "#N/A" },
  );
});

describe("lookups", () => {
  // E1:F5 numbers ascending with one out of order; G1:H3 texts.
  const L = {
    E1: "10",
    F1: "a",
    E2: "20",
    F2: "b",
    E3: "30",
    F3: "c",
    E4: "5",
    F4: "d",
    E5: "40",
    F5: "e",
    G1: "apple",
    H1: "1",
    G2: "Banana",
    H2: "2",
    G3: "cherry",
    H3: "3",
  };
  run(
    [
      ["=VLOOKUP(25,E1:F5,2)", "b"],
      ["=VLOOKUP(15,E1:F5,2)", "a"], // stops at the first greater entry: the 5 further down is never reached
      ["=VLOOKUP(35,E1:F5,2)", "d"],
      ["=VLOOKUP(45,E1:F5,2,1)", "e"],
      ["=VLOOKUP(5,E1:F5,2,0)", "d"],
      ["=VLOOKUP(6,E1:F5,2,0)", "#N/A"],
      ["=VLOOKUP(1,E1:F5,2)", "#N/A"],
      ["=VLOOKUP(10,E1:F5,3)", "#REF!"],
      ["=VLOOKUP(10,E1,1)", "#VALUE!"],
      ['=VLOOKUP("BANANA",G1:H3,2,0)', 2],
      ['=VLOOKUP("c",G1:H3,2)', 2],
      ["=HLOOKUP(20,E1:E2,2)", 20],
      ['=HLOOKUP("b",F1:F5,1,0)', "#N/A"],
      ["=INDEX(E1:F5,2,2)", "b"],
      ["=INDEX(E1:E5,3)", 30],
      ["=INDEX(E1:F1,2)", "a"],
      ["=INDEX(E1:F5,6,1)", "#REF!"],
      ["=INDEX(E1:F5,1,3)", "#REF!"],
      ["=MATCH(5,A1:A4)", 3], // type 1 scans the whole range: 1, 7, 3, 9 → the last not greater is 3
      ["=MATCH(7,A1:A4,0)", 2],
      ["=MATCH(0,A1:A4)", "#N/A"],
      ["=MATCH(5,A1:A4,-1)", 2],
      ["=MATCH(10,A1:A4,-1)", "#N/A"],
      ['=MATCH("b",B1:B4,0)', 2],
      ["=XMATCH(9,A1:A4)", 4],
      ["=XMATCH(5,A1:A4)", "#N/A"],
      ["=XMATCH(5,A1:A4,1)", 3],
    ],
    { ...T, ...L },
  );
});

describe("text", () => {
  run([
    ['=LEFT("Hello")', "H"],
    ['=LEFT("Hello",3)', "Hel"],
    ['=RIGHT("Hello",2)', "lo"],
    ['=MID("Hello",2,3)', "ell"],
    ['=MID("Hello",0,3)', "#VALUE!"],
    ['=LEN("  ab ")', 5],
    ['=TRIM("  a   b  ")', "a b"],
    ['=UPPER("aB")', "AB"],
    ['=LOWER("aB")', "ab"],
    ['=PROPER("hELLO wORLD-x")', "Hello World-x"],
    ['=CONCAT(A1:A2,"x",1)', "17x1"],
    ['=CONCATENATE("a","b")', "ab"],
    ['=TEXTJOIN("-",1,C1:C4)', "x-5"],
    ['=TEXTJOIN("-",0,C1:C3)', "--x"],
    ['=SUBSTITUTE("a-b-c","-","+")', "a+b+c"],
    ['=SUBSTITUTE("a-b-c","-","+",2)', "a-b+c"],
    ['=SUBSTITUTE("a-b-c","-","+",3)', "a-b-c"],
    ['=FIND("b","abcb")', 2],
    ['=FIND("b","abcb",3)', 4],
    ['=FIND("B","abc")', "#VALUE!"],
    ['=SEARCH("B","abc")', 2],
    ['=SEARCH("*","abc")', "#VALUE!"], // no wildcards
    ['=EXACT("a","A")', 0],
    ['=VALUE(" 12.5 ")', 12.5],
    ['=VALUE("x")', "#VALUE!"],
    ['=TEXT(0.1234,"0.0%")', "12.3%"],
    ['=TEXT(0.1234,"0%")', "12%"],
    ['=TEXT(1234567.891,"currency")', "₹12,34,567.89"],
    ['=TEXT(5,"$#,##0")', "₹5"],
    ['=TEXT(5,"0.00")', "5"],
    ['=TEXT(2.5,"0.00")', "2.5"],
    ['=TEXT(2.345,"0.00")', "2.35"],
    ['=REPT("ab",3)', "ababab"],
    ['=LEN(REPT("a",5000))', 1000],
  ]);
});

describe("maths", () => {
  run([
    ["=INT(-2.5)", -3],
    ["=ABS(-2)", 2],
    ["=SQRT(-1)", "#NUM!"],
    ["=POWER(2,10)", 1024],
    ["=MOD(-3,2)", -1],
    ["=MOD(3,-2)", 1],
    ["=MOD(1,0)", "#DIV/0!"],
    ["=QUOTIENT(-7,2)", -3],
    ["=SIGN(-4)", -1],
    ["=FLOOR(7,-2)", 6],
    ["=FLOOR(0.3,0.1)", 0.3],
    ["=CEILING(7,2)", 8],
    ["=CEILING(-7,2)", -6],
    ["=EXP(0)", 1],
    ["=LN(0)", "#NUM!"],
    ["=LOG(8,2)", 3],
    ["=LOG(100)", 2],
    ["=LOG(-1)", "#NUM!"],
    ["=LOG10(1000)", 3],
    ["=PI()", Math.PI],
    ["=ROUND(2.5,0)", 3],
    ["=ROUND(-2.5,0)", -3],
    ["=ROUND(1.005,2)", 1.01],
    ["=ROUND(1234,-2)", 1200],
    ["=ROUNDUP(1.21,1)", 1.3],
    ["=ROUNDUP(-1.21,1)", -1.3],
    ["=ROUNDDOWN(-1.29,1)", -1.2],
    ["=MROUND(10,3)", 9],
    ["=MROUND(7.5,5)", 10],
    ["=MROUND(1,0)", "#DIV/0!"],
    ["=RANDBETWEEN(1.2,1.9)", "#NUM!"],
    ["=RANDBETWEEN(2.2,2.9)", "#NUM!"],
    ["=RANDBETWEEN(1.5,2.5)", 2],
    ["=AND(RAND()>=0,RAND()<1)", 1],
  ]);
});

describe("finance", () => {
  run(
    [
      ["=PMT(12,12,1000)", -88.84878868], // 12 a year is 1 % a month
      ["=PMT(0,10,1000)", -100],
      ["=PMT(0,10,1000,200)", -120],
      ["=FV(0,10,-100)", 1000],
      ["=FV(12,12,-100)", 1268.250301319698],
      ["=PV(0,10,-100)", 1000],
      ["=PV(12,12,-100)", 1125.5077473484],
      ["=NPV(0.1,A1:A2)", 1 / 1.1 + 7 / 1.21],
      ["=NPV(0.1,A1,A2)", 1 / 1.1], // further arguments are ignored
      ["=IRR(B1:B2)", 0.1],
      ["=IRR(B3:B4)", "#NUM!"], // no sign change
      ["=IRR(B1)", "#NUM!"],
      ["=IRR(C1:C3)", 0.1], // millions: an absolute threshold would never be met
    ],
    { A1: "1", A2: "7", B1: "-100", B2: "110", B3: "5", B4: "6", C1: "-1000000000", C2: "0", C3: "1210000000" },
  );
});
