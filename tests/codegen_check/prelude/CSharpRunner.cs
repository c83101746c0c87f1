// Runs every drawing method of the checked style classes at three frame
// sizes against the recording graphics context of the stand-ins, and prints
// one line for each run that throws, restores or ends what it did not open,
// or returns with a saved state or a transparency layer still open.
namespace DLCheckRun
{
    using System;
    using System.Reflection;
    using CoreGraphics;
    using Foundation;
    using UIKit;

    public static class Runner
    {
        static object ArgumentFor(Type type, CGRect frame)
        {
            if (type == typeof(CGRect)) return frame;
            if (type == typeof(CGSize)) return frame.Size;
            if (type == typeof(CGPoint)) return new CGPoint(frame.Width / 2, frame.Height / 2);
            if (type == typeof(nfloat)) return new nfloat(0.5);
            if (type == typeof(string)) return "Text";
            if (type == typeof(bool)) return true;
            if (type == typeof(UIColor)) return new UIColor();
            if (type == typeof(NSShadow)) return new NSShadow();
            if (type == typeof(UIImage)) return new UIImage();
            // The resizing behaviour: stretch.
            if (type.IsEnum) return Enum.ToObject(type, 2);
            return System.Runtime.Serialization.FormatterServices.GetUninitializedObject(type);
        }

        public static int Main()
        {
            var frames = new[] { new CGRect(0, 0, 240, 120), new CGRect(10, 20, 120, 60), new CGRect(0, 0, 480, 360) };
            int runs = 0;
            int faults = 0;
            foreach (var type in typeof(Runner).Assembly.GetTypes())
            {
                if (type.Namespace == null || !type.Namespace.StartsWith("DLCheck") || type.Namespace == "DLCheckRun")
                    continue;
                foreach (var method in type.GetMethods(BindingFlags.Public | BindingFlags.Static | BindingFlags.DeclaredOnly))
                {
                    if (!method.Name.StartsWith("Draw") || method.ReturnType != typeof(void))
                        continue;
                    var parameters = method.GetParameters();
                    foreach (var frame in frames)
                    {
                        var context = CGContext.Current;
                        context.Reset();
                        var arguments = new object[parameters.Length];
                        for (int i = 0; i < parameters.Length; ++i)
                            arguments[i] = ArgumentFor(parameters[i].ParameterType, frame);
                        string fault = null;
                        try
                        {
                            method.Invoke(null, arguments);
                        }
                        catch (TargetInvocationException e)
                        {
                            fault = "throws " + e.InnerException.GetType().Name + ": " + e.InnerException.Message;
                        }
                        if (fault == null)
                            fault = context.Fault;
                        if (fault == null && context.Open.Length > 0)
                            fault = "returns with '" + context.Open + "' open";
                        ++runs;
                        if (fault != null)
                        {
                            ++faults;
                            Console.WriteLine("FAULT\t" + type.Namespace + "\t" + method.Name + "\t" + (double)frame.Width
                                              + "x" + (double)frame.Height + "\t" + fault);
                        }
                    }
                }
            }
            Console.WriteLine("RUNS\t" + runs);
            return faults == 0 ? 0 : 1;
        }
    }
}
