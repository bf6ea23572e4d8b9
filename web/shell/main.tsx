import { createRoot } from "react-dom/client";
import "./theme.css";

function App() {
  return <div className="splash-screen">Corvanta</div>;
}

createRoot(document.getElementById("root")!).render(<App />);
