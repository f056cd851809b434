#!/usr/bin/env python3
"""Tiny ONNX models for the tests of the inference worker, written to the folder given.

seg-minmax.onnx, seg-alpha.onnx, seg-logits.onnx: a luminance threshold per pixel (dark is
foreground), one per output kind, with the registry entry's normalisation undone inside the net so
the decoded mask is the same whatever the entry. Any input size. seg-minmax-big.onnx: the same net
carrying 4 MB of unused weights, for downloads long enough to report progress and be cancelled. face.onnx: the detector's
interface (input 1 x 3 x 240 x 320, outputs "boxes" and "scores" for two anchors): a face score
that rises as the picture's mean brightness, on the detector's own (v - 127) / 128 scale, falls
below 0.6. Needs Debian's python3-onnx."""
import sys
from pathlib import Path

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = [helper.make_opsetid('', 13)]
LUMA = np.array([0.2126, 0.7152, 0.0722])


def segmentation(kind, mean, std, k=20.0, t=0.5, pad=0):
    # z = k (t - lum), lum = sum c_i (x_i std_i + mean_i)
    w = (-k * LUMA * np.array(std)).astype(np.float32).reshape(1, 3, 1, 1)
    b = np.array([k * (t - float(np.dot(LUMA, mean)))], dtype=np.float32)
    nodes = [helper.make_node('Conv', ['input', 'w', 'b'], ['z' if kind != 'logits' else 'output'])]
    if kind != 'logits':
        nodes.append(helper.make_node('Sigmoid', ['z'], ['output']))
    graph = helper.make_graph(
        nodes, f'threshold-{kind}',
        [helper.make_tensor_value_info('input', TensorProto.FLOAT, [1, 3, 'h', 'w'])],
        [helper.make_tensor_value_info('output', TensorProto.FLOAT, [1, 1, 'h', 'w'])],
        [numpy_helper.from_array(w, 'w'), numpy_helper.from_array(b, 'b')]
        + ([numpy_helper.from_array(np.arange(pad, dtype=np.float32), 'pad')] if pad else []))
    return helper.make_model(graph, opset_imports=OPSET, producer_name='kolmipro-tests')


def face():
    c = lambda name, v: numpy_helper.from_array(np.array(v, dtype=np.float32), name)
    nodes = [
        helper.make_node('ReduceMean', ['input'], ['m'], axes=[1, 2, 3], keepdims=0),
        helper.make_node('Sub', ['m', 'threshold'], ['d']),
        helper.make_node('Mul', ['d', 'gain'], ['z']),
        helper.make_node('Sigmoid', ['z'], ['s']),
        helper.make_node('Reshape', ['s', 'shape'], ['s3']),
        helper.make_node('Mul', ['s3', 'pairs'], ['scaled']),
        helper.make_node('Add', ['scaled', 'offset'], ['scores']),
        helper.make_node('Identity', ['anchors'], ['boxes']),
    ]
    inits = [
        c('threshold', [0.6]), c('gain', [-40.0]),
        numpy_helper.from_array(np.array([1, 1, 1], dtype=np.int64), 'shape'),
        c('pairs', [[[-1.0, 1.0], [-0.99, 0.99]]]), c('offset', [[[1.0, 0.0], [1.0, 0.0]]]),
        c('anchors', [[[0.3, 0.2, 0.7, 0.7], [0.32, 0.22, 0.72, 0.72]]]),
    ]
    graph = helper.make_graph(
        nodes, 'face-threshold',
        [helper.make_tensor_value_info('input', TensorProto.FLOAT, [1, 3, 240, 320])],
        [helper.make_tensor_value_info('scores', TensorProto.FLOAT, [1, 2, 2]),
         helper.make_tensor_value_info('boxes', TensorProto.FLOAT, [1, 2, 4])],
        inits)
    return helper.make_model(graph, opset_imports=OPSET, producer_name='kolmipro-tests')


def main(out):
    out.mkdir(parents=True, exist_ok=True)
    models = {
        'seg-minmax.onnx': segmentation('minmax', [0.5, 0.5, 0.5], [1, 1, 1]),
        'seg-alpha.onnx': segmentation('alpha', [0.5, 0.5, 0.5], [0.5, 0.5, 0.5]),
        'seg-minmax-big.onnx': segmentation('minmax', [0.5, 0.5, 0.5], [1, 1, 1], pad=1 << 20),
        'seg-logits.onnx': segmentation('logits', [0.485, 0.456, 0.406], [0.229, 0.224, 0.225]),
        'face.onnx': face(),
    }
    for name, model in models.items():
        onnx.checker.check_model(model)
        (out / name).write_bytes(model.SerializeToString())


if __name__ == '__main__':
    main(Path(sys.argv[1] if len(sys.argv) > 1 else 'build/test-models'))
